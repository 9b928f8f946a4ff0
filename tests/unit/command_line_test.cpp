// Splitting a command line into the argument table and rebuilding the command line to time.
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

// The quoted flags of arguments 1 to n, one character each: 1 quoted, 0 not.
std::string QuotedFlags() {
  std::string flags;
  for (int i = 1; i <= ProgramArgumentCount(); ++i) flags += ProgramArgumentQuoted(i) ? '1' : '0';
  return flags;
}

TEST(CommandLine, TableOfCases) {
  for (const TCommandLineCase& c : CommandLineCases) {
    SplitCommandLine("C:\\t.exe " + c.Tail, "C:\\t.exe");
    EXPECT_EQ(Arguments(), c.Arguments) << "tail [" << c.Tail << "]";
    EXPECT_EQ(QuotedFlags(), c.Quoted) << "tail [" << c.Tail << "]";
    EXPECT_EQ(BuildCommandLine().Bytes, c.Rebuilt) << "tail [" << c.Tail << "]";
  }
}

TEST(CommandLine, FirstTokenEndsAtABlankEvenInAPath) {
  SplitCommandLine("C:\\My Tools\\prog.exe dir", "C:\\My Tools\\prog.exe");
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"Tools\\prog.exe", "dir"}));
  EXPECT_EQ(ProgramArgument(0).Bytes, "C:\\My Tools\\prog.exe");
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
// the rebuilt line carry that tag, so that every character reaches the interpreter and the
// report converts them to its channel's code page.
TEST(CommandLine, ArgumentsAndTheRebuiltLineAreUtf8) {
  SplitCommandLine("t del \"photo \xE2\x98\x83.txt\" \xD1\x84;\xE6\x97\xA5", "C:\\t.exe");
  EXPECT_EQ(ProgramArgument(0).CodePage, CodePageAnsi);
  EXPECT_EQ(ProgramArgument(1), (TText{"del", CodePageUtf8}));
  EXPECT_EQ(ProgramArgument(2), (TText{"photo \xE2\x98\x83.txt", CodePageUtf8}));
  EXPECT_EQ(ProgramArgument(3), (TText{"\xD1\x84;\xE6\x97\xA5", CodePageUtf8}));
  EXPECT_EQ(BuildCommandLine(),
            (TText{"del \"photo \xE2\x98\x83.txt\" \"\xD1\x84;\xE6\x97\xA5\"", CodePageUtf8}));
}

// The flags beside the table: none outside 1 to n, and none left over from an earlier split.
TEST(ProgramArgumentQuoted, IndexesOutOfRangeAndASecondSplit) {
  SplitCommandLine("\"t\" \"a\" \"b\"", "C:\\t.exe");
  EXPECT_EQ(QuotedFlags(), "11");
  for (int i : {-1, 0, 3}) EXPECT_FALSE(ProgramArgumentQuoted(i)) << i;
  SplitCommandLine("t a", "C:\\t.exe");
  EXPECT_EQ(QuotedFlags(), "0");
  EXPECT_FALSE(ProgramArgumentQuoted(2));
}

}  // namespace
