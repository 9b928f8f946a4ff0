// Splitting a command line into the argument table, and the command line to time: as typed.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "core/arguments.h"
#include "tests/unit/command_line_cases.h"

namespace {

std::vector<std::string> Arguments() {
  std::vector<std::string> result;
  for (int i = 1; i <= ProgramArgumentCount(); ++i) result.push_back(ProgramArgument(i).Bytes);
  return result;
}

TEST(CommandLine, TableOfCases) {
  for (const TCommandLineCase& c : CommandLineCases) {
    SplitCommandLine("C:\\t.exe " + c.Tail, "C:\\t.exe");
    EXPECT_EQ(Arguments(), c.Arguments) << "tail [" << c.Tail << "]";
    EXPECT_EQ(BuildCommandLine().Bytes, c.Command) << "tail [" << c.Tail << "]";
  }
}

// The program's name ends as Windows ends it when it starts the program: a quoted path at its
// closing quote, blank or not after it, an unquoted one at the first blank; what follows is the
// command.
TEST(CommandLine, TheProgramsNameEndsAsWindowsEndsIt) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
    const char* command;
  } cases[] = {
      {"\"C:\\My Tools\\chronex.exe\" dir  \"a\"", {"dir", "a"}, "dir  \"a\""},
      {"\"C:\\tools\\chronex.exe\"echo hi", {"echo", "hi"}, "echo hi"},
      {"\"chronex\"\"dir /w\" x", {"dir /w", "x"}, "\"dir /w\" x"},  // a quote right after
      {"\"chronex\"\t dir", {"dir"}, "dir"},
      {"\"C:\\My Tools\\chronex.exe dir", {}, ""},  // never closed: all of it is the name
      {"C:\\My Tools\\chronex.exe dir", {"Tools\\chronex.exe", "dir"}, "Tools\\chronex.exe dir"},
      {"chronex\t\tdir", {"dir"}, "dir"},
      {"chron\"ex a\" b", {"a b"}, "a\" b"},  // a quote inside an unquoted name is a byte
  };
  for (const Case& c : cases) {
    SplitCommandLine(c.line, "C:\\My Tools\\chronex.exe");
    EXPECT_EQ(Arguments(), c.arguments) << "line [" << c.line << "]";
    EXPECT_EQ(BuildCommandLine().Bytes, c.command) << "line [" << c.line << "]";
    EXPECT_EQ(ProgramArgument(0).Bytes, "C:\\My Tools\\chronex.exe");
  }
}

TEST(CommandLine, NoTokenAtAll) {
  for (const char* line : {"", " \t\r\n "}) {
    SplitCommandLine(line, "C:\\t.exe");
    EXPECT_EQ(ProgramArgumentCount(), -1);
    EXPECT_EQ(ProgramArgument(1).Bytes, "");
    EXPECT_EQ(BuildCommandLine().Bytes, "");
  }
}

TEST(CommandLine, NulEndsTheLine) {
  SplitCommandLine(std::string_view("t a\0b c", 7), "C:\\t.exe");
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(BuildCommandLine().Bytes, "a");
}

TEST(ProgramArgument, IndexesOutOfRangeAndTheCutPath) {
  std::string longPath = "C:\\" + std::string(300, 'd') + "\\t.exe";
  SplitCommandLine("t a b", longPath);
  EXPECT_EQ(ProgramArgument(0).Bytes, longPath.substr(0, 255));
  EXPECT_EQ(ProgramArgument(-1).Bytes, "");
  EXPECT_EQ(ProgramArgument(3).Bytes, "");
  EXPECT_EQ(ProgramArgument(2).Bytes, "b");
}

// The process command line is UTF-8 (argument 0, the module path, is ANSI): the arguments and
// the command line carry that tag, so that every character reaches the interpreter and the
// report converts them to its channel's code page.
TEST(CommandLine, ArgumentsAndTheCommandLineAreUtf8) {
  SplitCommandLine("t del \"photo \xE2\x98\x83.txt\" \xD1\x84;\xE6\x97\xA5", "C:\\t.exe");
  EXPECT_EQ(ProgramArgument(0).CodePage, CodePageAnsi);
  EXPECT_EQ(ProgramArgument(1), (TText{"del", CodePageUtf8}));
  EXPECT_EQ(ProgramArgument(2), (TText{"photo \xE2\x98\x83.txt", CodePageUtf8}));
  EXPECT_EQ(ProgramArgument(3), (TText{"\xD1\x84;\xE6\x97\xA5", CodePageUtf8}));
  EXPECT_EQ(BuildCommandLine(),
            (TText{"del \"photo \xE2\x98\x83.txt\" \xD1\x84;\xE6\x97\xA5", CodePageUtf8}));
}

// The text as typed from an argument on: none outside 1 to n, and nothing left over from an
// earlier split.
TEST(ProgramArgumentsAsTyped, FromEachArgumentAndOutOfRange) {
  SplitCommandLine("t  a\t\"b c\"  d ", "C:\\t.exe");
  EXPECT_EQ(ProgramArgumentsAsTyped(1), (TText{"a\t\"b c\"  d ", CodePageUtf8}));
  EXPECT_EQ(ProgramArgumentsAsTyped(2).Bytes, "\"b c\"  d ");
  EXPECT_EQ(ProgramArgumentsAsTyped(3).Bytes, "d ");
  for (int i : {-1, 0, 4}) EXPECT_EQ(ProgramArgumentsAsTyped(i).Bytes, "") << i;
  SplitCommandLine("t", "C:\\t.exe");
  EXPECT_EQ(ProgramArgumentsAsTyped(1).Bytes, "");
}

}  // namespace
