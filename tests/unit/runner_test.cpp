// The runner's portable half: the interpreter's command line.
#include "app/runner.h"

#include <gtest/gtest.h>

namespace {

TEST(QuoteIfBlank, WrapsOnlyABlankWithoutQuotes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},                    // empty: nothing to wrap
      {"a b", "\"a b\""},          // a blank
      {" ", "\" \""},              // a blank alone
      {"ab", "ab"},                // no blank
      {"a\tb", "a\tb"},            // a tab is no blank
      {"a;b", "a;b"},              // nor is a semicolon
      {"a \"b", "a \"b"},          // one double quote, unpaired, prevents the wrapping
      {"\"a b\"", "\"a b\""},      // already quoted: unchanged
      {"a\\ b\\", "\"a\\ b\\\""},  // backslashes are not escaped, a final one included
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteIfBlank(AnsiText(c.in)).Bytes, c.out) << "input [" << c.in << "]";
  }
  EXPECT_EQ(QuoteIfBlank(TText{"a b", CodePageUtf8}).CodePage, CodePageUtf8);
}

TEST(ComposeProcessCommandLine, QuotesEachItemOnItsOwn) {
  EXPECT_EQ(ComposeProcessCommandLine(AnsiText("C:\\My Tools\\t.exe"), {}).Bytes,
            "\"C:\\My Tools\\t.exe\"");
  EXPECT_EQ(
      ComposeProcessCommandLine(AnsiText("t"), {AnsiText("a b"), AnsiText(""), AnsiText("c\"d e")})
          .Bytes,
      "t \"a b\"  c\"d e");
}

TEST(ComposeProcessCommandLine, AnsiAndUtf8TextsMeetInUtf8) {
  // An ANSI path (code page 1252) and a typed line with a character no ANSI code page holds.
  TText line = ComposeProcessCommandLine(AnsiText("C:\\caf\xE9\\t.exe"),
                                         {TText{"\xE2\x98\x83 x", CodePageUtf8}});
  EXPECT_EQ(line, (TText{"C:\\caf\xC3\xA9\\t.exe \"\xE2\x98\x83 x\"", CodePageUtf8}));
}

// Stands in for the program search: only this path names a program.
bool NamesToolProgram(const TText& path) { return path.Bytes == "C:\\pf (x86)\\tool.exe"; }

TEST(InterpreterCommandLine, TheLineAfterSlashCAsAtAPrompt) {
  struct Case {
    const char* commandLine;
    const char* processLine;
  } cases[] = {
      // No quote first: as it is. Not wrapped: CMD.EXE keeps the quotes of a line that names a
      // program, and "my tool.exe" would run that file instead of my.
      {"dir \\", "CMD.EXE /C dir \\"},
      {"dir", "CMD.EXE /C dir"},
      {"echo \"a b\"", "CMD.EXE /C echo \"a b\""},
      {"echo a & echo b", "CMD.EXE /C echo a & echo b"},
      {"", "CMD.EXE /C "},  // empty: nothing after /C
      // A quote first: a pair for CMD.EXE to take off, also with two quotes only.
      {"\"C:\\R&D\\x.exe\" a", "CMD.EXE /C \"\"C:\\R&D\\x.exe\" a\""},
      {"\"C:\\a b\\t.exe\" \"x y\"", "CMD.EXE /C \"\"C:\\a b\\t.exe\" \"x y\"\""},
      {"\"dir /w\"x", "CMD.EXE /C \"\"dir /w\"x\""},
      {"\"", "CMD.EXE /C \"\"\""},
      // One quoted argument alone: CMD.EXE takes the quotes off and runs what is inside...
      {"\"dir /w\"", "CMD.EXE /C \"dir /w\""},
      {"\"echo a& echo b\"", "CMD.EXE /C \"echo a& echo b\""},
      {"\"\"", "CMD.EXE /C \"\""},
      // ...but for one that names a program, which keeps its quotes.
      {"\"C:\\pf (x86)\\tool.exe\"", "CMD.EXE /C \"\"C:\\pf (x86)\\tool.exe\"\""},
      // Characters of more than one byte kept whole: one of 1252, a snowman, one past 0xFFFF.
      {"echo caf\xC3\xA9 \xE2\x98\x83\xF0\x9F\x98\x80",
       "CMD.EXE /C echo caf\xC3\xA9 \xE2\x98\x83\xF0\x9F\x98\x80"},
  };
  // The line as the front end gives it: UTF-8.
  for (const Case& c : cases) {
    EXPECT_EQ(InterpreterCommandLine(TText{c.commandLine, CodePageUtf8}, NamesToolProgram),
              (TText{c.processLine, CodePageUtf8}))
        << "command line [" << c.commandLine << "]";
  }
}

#ifdef _WIN32
TEST(WindowsErrorMessage, OneLineWithoutTrailingBlanks) {
  for (uint32_t code : {2u, 5u, 8u, 206u}) {
    std::string text = WindowsErrorMessage(code).Bytes;
    EXPECT_FALSE(text.empty()) << "error " << code;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "error " << code << ": " << text;
    EXPECT_NE(text.back(), ' ') << "error " << code;
  }
  EXPECT_EQ(WindowsErrorMessage(0x2FFFFFFF).Bytes, "");  // no such code: no text
}
#endif

}  // namespace
