// The channels' buffering and hand-over pattern, against a recording stand-in for WriteFile.
#include "core/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/character_tail.h"
#include "core/codepage.h"
#include "core/utf8.h"

namespace {

std::vector<std::string> HandedOver;

bool Record(void*, const char* bytes, size_t count, uint32_t*) {
  HandedOver.emplace_back(bytes, count);
  return true;
}

std::vector<size_t> Sizes() {
  std::vector<size_t> sizes;
  for (const std::string& piece : HandedOver) sizes.push_back(piece.size());
  return sizes;
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HandedOver.clear();
    BindChannel(channel, nullptr, 0, "test channel");
    channel.HandOver = Record;
  }
  TChannelRec channel;
};

TEST_F(ChannelTest, LinesReachTheHandleInPiecesOf256AndTheRest) {
  struct Case {
    size_t lineLength;  // bytes before CR LF
    std::vector<size_t> calls;
  } cases[] = {
      {600, {256, 256, 90}},  // 602 bytes with CR LF
      {254, {256}},           // exactly one full buffer with CR LF
      {255, {256, 1}},        // the LF alone in a second call
      {0, {2}},               // an empty line is CR LF
  };
  for (const Case& c : cases) {
    HandedOver.clear();
    WriteLiteral(channel, std::string(c.lineLength, 'x'));
    EndLine(channel);
    EXPECT_EQ(Sizes(), c.calls) << "line of " << c.lineLength;
    EXPECT_EQ(HandedOver.back().substr(HandedOver.back().size() - 1), "\n");
  }
}

TEST_F(ChannelTest, AFullBufferWaitsForTheNextWrite) {
  WriteLiteral(channel, std::string(200, 'a'));
  WriteLiteral(channel, std::string(56, 'b'));
  EXPECT_TRUE(HandedOver.empty());
  EXPECT_EQ(channel.Held, 256u);
  WriteChar(channel, 'c');
  EXPECT_EQ(Sizes(), std::vector<size_t>{256});
  EndLine(channel);
  EXPECT_EQ(HandedOver[1], "c\r\n");
}

TEST_F(ChannelTest, LiteralsCharactersAndIntegersAreAppendedUnchanged) {
  WriteLiteral(channel, "ERRORLEVEL = ");
  WriteInteger(channel, -1073741510);
  WriteLiteral(channel, " [");
  WriteInteger(channel, 0);
  WriteChar(channel, ']');
  WriteInteger(channel, INT32_MIN);
  WriteLiteral(channel, "\xE9");  // untagged: never converted
  EndLine(channel);
  EXPECT_EQ(HandedOver,
            std::vector<std::string>{"ERRORLEVEL = -1073741510 [0]-2147483648\xE9\r\n"});
}

TEST_F(ChannelTest, TextsAreConvertedOnlyWhenTheirCodePageDiffers) {
  // No console (code page 0): ANSI texts go out byte for byte, UTF-8 texts are converted.
  WriteText(channel, AnsiText("caf\xE9"));
  WriteText(channel, TText{"\xC2\xA9", CodePageUtf8});
  WriteText(channel, TText{});
  EndLine(channel);
  // A console whose code page is UTF-8: now the ANSI text is the one converted.
  BindChannel(channel, nullptr, CodePageUtf8, "test channel");
  WriteText(channel, AnsiText("caf\xE9"));
  WriteText(channel, TText{"\xC2\xA9", CodePageUtf8});
  EndLine(channel);
  EXPECT_EQ(HandedOver, (std::vector<std::string>{"caf\xE9\xA9\r\n", "caf\xC3\xA9\xC2\xA9\r\n"}));
}

TEST_F(ChannelTest, CapturedOutputShowsItsUtf8LinesAsUtf8) {
  const std::string utf8Line = "caf\xC3\xA9 \xE2\x98\x83\r\n";
  const std::string longUtf8 = std::string(300, 'x') + "\xC3\xA9\n";  // crosses a hand-over
  struct Case {
    const char* what;
    uint32_t channelCodePage;
    std::string capture;
    std::vector<std::string> handedOver;  // the hand-overs, the line end included
  } cases[] = {
      {"no console: as it came, bad UTF-8 too",
       0,
       utf8Line + "caf\xE9\r\n\xE2\x98",
       {utf8Line + "caf\xE9\r\n\xE2\x98\r\n"}},
      {"console in the ANSI code page: as it came",
       1252,
       utf8Line + "caf\xE9",
       {utf8Line + "caf\xE9\r\n"}},
      {"UTF-8 console: UTF-8 lines unchanged, the others from ANSI",
       CodePageUtf8,
       utf8Line + "caf\xE9\r\n\xE2\x98\n" + "ascii",
       {utf8Line + "caf\xC3\xA9\r\n\xC3\xA2\xCB\x9C\n" + "ascii\r\n"}},
      {"UTF-8 console: the same 256-byte pieces",
       CodePageUtf8,
       "caf\xE9\n" + longUtf8,
       {"caf\xC3\xA9\n" + longUtf8.substr(0, 250), longUtf8.substr(250) + "\r\n"}},
  };
  for (const Case& c : cases) {
    HandedOver.clear();
    BindChannel(channel, nullptr, c.channelCodePage, "test channel");
    WriteMixedText(channel, AnsiText(c.capture));
    EndLine(channel);
    EXPECT_EQ(HandedOver, c.handedOver) << c.what;
  }
}

// What the report held when the captured output was converted a whole line at a time.
std::string WholeLineConversion(std::string_view capture, uint32_t channelCodePage) {
  uint32_t from = ResolveCodePage(CodePageAnsi);
  if (from == channelCodePage) return std::string(capture);
  std::string out;
  while (!capture.empty()) {
    TLineRec line = FirstLineOf(capture);
    std::string_view bytes = capture.substr(0, line.Length);
    capture.remove_prefix(line.Length);
    out += line.Utf8 && channelCodePage == CodePageUtf8
               ? std::string(bytes)
               : ConvertCodePage(bytes, line.Utf8 ? CodePageUtf8 : from, channelCodePage);
  }
  return out;
}

std::string Repeated(std::string_view unit, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += unit;
  return out;
}

TEST_F(ChannelTest, LongLinesConvertedInPiecesGiveTheWholeLinesBytes) {
  // Lines longer than the pieces the channel reads (64 KiB), each character standing across a
  // piece's end at some shift: the bytes and the 256-byte hand-overs of a whole-line conversion.
  uint32_t ansi = AnsiCodePage;
  struct Case {
    const char* what;
    uint32_t ansiCodePage, channelCodePage;
    std::string line;
  } cases[] = {
      {"UTF-8 to a UTF-8 console", 1252, CodePageUtf8,
       Repeated("caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80", 12000)},
      {"ANSI to a UTF-8 console", 1252, CodePageUtf8, Repeated("caf\xE9 na\xEFve ", 20000)},
      {"UTF-8 to a 1252 console", CodePageUtf8, 1252, Repeated("caf\xC3\xA9 \xE2\x82\xAC ", 20000)},
      {"UTF-8 up to a bad byte past the first piece, then ANSI", 1252, CodePageUtf8,
       Repeated("caf\xC3\xA9 ", 20000) + "\xE9" + Repeated("caf\xC3\xA9 ", 100)},
  };
  for (const Case& c : cases) {
    AnsiCodePage = c.ansiCodePage;
    for (size_t shift = 0; shift < 4; ++shift) {
      std::string capture = "short \xE9\n" + std::string(shift, 'x') + c.line + "\r\n" + c.line;
      HandedOver.clear();
      BindChannel(channel, nullptr, c.channelCodePage, "test channel");
      WriteMixedText(channel, AnsiText(capture));
      EndLine(channel);
      std::string all;
      for (const std::string& piece : HandedOver) all += piece;
      EXPECT_TRUE(all == WholeLineConversion(capture, c.channelCodePage) + "\r\n")
          << c.what << ", shift " << shift;
      for (size_t i = 0; i + 1 < HandedOver.size(); ++i) {
        ASSERT_EQ(HandedOver[i].size(), 256u) << c.what << ", hand-over " << i;
      }
    }
  }
  AnsiCodePage = ansi;
}

TEST_F(ChannelTest, AFailedReadEndsTheTextWhereItFailed) {
  TTextSourceRec source;
  source.Length = 200000;
  source.Read = [](const void*, uint64_t offset, char* bytes, size_t count) {
    std::fill(bytes, bytes + count, 'a');
    return offset < 70000;
  };
  // Read in pieces of 65536 bytes: the third, from 131072, fails. Written as they are, the two
  // pieces read go out; converted a line at a time, nothing of the line the failure cuts does.
  struct Case {
    uint32_t codePage;
    uint64_t written;
  } cases[] = {{0u, 131072}, {CodePageUtf8, 0}};
  for (const Case& c : cases) {
    uint32_t codePage = c.codePage;
    HandedOver.clear();
    BindChannel(channel, nullptr, codePage, "test channel");
    uint64_t written = WriteMixedSource(channel, source);
    EXPECT_EQ(written, c.written) << codePage;
    EndLine(channel);
    std::string all;
    for (const std::string& piece : HandedOver) all += piece;
    EXPECT_EQ(all, std::string(static_cast<size_t>(written), 'a') + "\r\n") << codePage;
  }
}

TEST(ConsoleHandOverCut, AfterTheLastLineEndElseAtACharactersEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t codePage;
    size_t cut;
  } cases[] = {
      {"after the last LF", "one\r\ntwo\r\nthr", 1252, 10},
      {"an LF at the very end: all of it", "one\r\ntwo\r\n", 1252, 10},
      {"no LF, whole characters: all of it", "caf\xC3\xA9", CodePageUtf8, 5},
      {"no LF, a UTF-8 character begun", "caf\xE2\x98", CodePageUtf8, 3},
      {"no LF, a UTF-8 lead byte alone", "caf\xF0", CodePageUtf8, 3},
      {"a character begun after the LF stays with its line", "ok\ncaf\xE2", CodePageUtf8, 3},
      {"no LF, a 932 lead byte last", "x\x82\x82\x82", 932, 3},
      {"no LF, 932 read from the start: \\x82\\x82 is one character", "\x82\x82", 932, 2},
      {"no LF, 1252 has no characters to cut", "caf\xE9", 1252, 4},
      {"a CR alone is no line end", "50%\r60%\r", 1252, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConsoleHandOverCut(c.bytes.data(), c.bytes.size(), c.codePage), c.cut) << c.what;
  }
}

// Everything handed over, joined.
std::string Joined() {
  std::string all;
  for (const std::string& piece : HandedOver) all += piece;
  return all;
}

TEST_F(ChannelTest, AConsoleGetsTheCommandsOutputInLargeHandOversAtLineOrCharacterEnds) {
  // Many short lines, a line longer than a hand-over in UTF-8 (3-byte characters standing across
  // every cut) and in 932, lines that are ANSI at a UTF-8 console (converted), a last line begun.
  uint32_t ansi = AnsiCodePage;
  struct Case {
    const char* what;
    uint32_t ansiCodePage, channelCodePage;
    std::string capture;
  } cases[] = {
      {"100,000 lines of 39 bytes", 1252, 850,
       Repeated("0123456789abcdefghijklmnopqrstuvwxyzA\r\n", 100000)},
      {"a UTF-8 line of 50 KB among short ones", 1252, CodePageUtf8,
       "short\r\n" + Repeated("\xE2\x98\x83", 17000) + "\r\n" + Repeated("caf\xE9\n", 3000)},
      {"a 932 line of 40 KB after a half-width katakana", 932, 932,
       "\xB1" + Repeated("\x82\xA0", 20000) + "\r\n" + Repeated("x\x82\x82\n", 5000) + "end"},
      {"UTF-8 to a 1252 console, a line begun at the end", CodePageUtf8, 1252,
       Repeated("caf\xC3\xA9 \xE2\x82\xAC\r\n", 9000) + "tail"},
  };
  for (const Case& c : cases) {
    AnsiCodePage = c.ansiCodePage;
    // The bytes a console got before: the 256-byte hand-overs.
    HandedOver.clear();
    BindChannel(channel, nullptr, c.channelCodePage, "test channel");
    channel.Console = true;
    WriteMixedText(channel, AnsiText(c.capture));
    EndLine(channel);
    std::string before = Joined();
    size_t callsBefore = HandedOver.size();

    HandedOver.clear();
    BindChannel(channel, nullptr, c.channelCodePage, "test channel");
    channel.Console = true;
    BeginLargeHandOvers(channel);
    WriteMixedText(channel, AnsiText(c.capture));
    FlushChannel(channel);
    EndLargeHandOvers(channel);
    EndLine(channel);
    EXPECT_TRUE(Joined() == before) << c.what;
    EXPECT_LT(HandedOver.size() * 20, callsBefore) << c.what;  // 64 times at best
    uint32_t codePage = ResolveCodePage(c.channelCodePage);
    for (size_t i = 0; i + 2 < HandedOver.size(); ++i) {  // the last two: the flush, the CR LF
      const std::string& piece = HandedOver[i];
      ASSERT_LE(piece.size(), ConsoleHandOverSize) << c.what << ", hand-over " << i;
      // At a line end, or a piece of a line longer than a hand-over, cut at a character's end.
      EXPECT_TRUE(piece.back() == '\n' || piece.find('\n') == std::string::npos)
          << c.what << ", hand-over " << i;
      ASSERT_EQ(IncompleteCharacterTail(piece.data(), piece.size(), codePage), 0u)
          << c.what << ", hand-over " << i;
    }
  }
  AnsiCodePage = ansi;
}

TEST_F(ChannelTest, FilesAndPipesKeepTheir256ByteHandOvers) {
  BeginLargeHandOvers(channel);  // not a console
  EXPECT_TRUE(channel.Large.empty());
  WriteMixedText(channel, AnsiText(Repeated("0123456789abcdefghijklmnopqrstuvwxyzA\r\n", 100)));
  EndLargeHandOvers(channel);
  EndLine(channel);
  std::vector<size_t> sizes(15, 256);
  sizes.push_back(3902 - 15 * 256);
  EXPECT_EQ(Sizes(), sizes);
}

TEST_F(ChannelTest, BytesHeldAtTheEndOfLargeHandOversGoOnInThe256ByteBuffer) {
  // Where reading the output failed midway, a line's beginning stays held; the report's lines
  // after it reach the console in 256-byte hand-overs again.
  channel.Console = true;
  channel.CodePage = CodePageUtf8;
  BeginLargeHandOvers(channel);
  WriteLiteral(channel, Repeated("\xE2\x98\x83", 300));  // 900 bytes, no line end
  EXPECT_TRUE(HandedOver.empty());
  EndLargeHandOvers(channel);
  EXPECT_TRUE(channel.Large.empty());
  EndLine(channel);
  WriteLiteral(channel, std::string(600, 'x'));
  EndLine(channel);
  EXPECT_EQ(Sizes(), (std::vector<size_t>{255, 255, 255, 137, 256, 256, 90}));
  EXPECT_EQ(Joined(), Repeated("\xE2\x98\x83", 300) + "\r\n" + std::string(600, 'x') + "\r\n");
}

bool FailSecond(void*, const char* bytes, size_t count, uint32_t* systemError) {
  if (HandedOver.size() == 1) {
    *systemError = 232;
    return false;
  }
  return Record(nullptr, bytes, count, systemError);
}

TEST_F(ChannelTest, AFailedLargeHandOverFailsTheChannel) {
  // Held while the writer runs: the failed call's bytes and everything after them are lost.
  channel.Console = true;
  channel.HandOver = FailSecond;
  channel.HoldFailure = true;
  BeginLargeHandOvers(channel);
  WriteLiteral(channel, Repeated("0123456789abcdefghijklmnopqrstuvwxyzA\r\n", 2000));
  FlushChannel(channel);
  EndLargeHandOvers(channel);
  EndLine(channel);
  ASSERT_EQ(HandedOver.size(), 1u);
  EXPECT_EQ(HandedOver[0].size(), 420u * 39);  // the whole lines of the first 16 KiB
  EXPECT_TRUE(channel.Failure.Failed);
  EXPECT_EQ(channel.Failure.SystemError, 232u);
}

#ifndef _WIN32
bool Refuse(void*, const char*, size_t, uint32_t* systemError) {
  *systemError = 28;
  return false;
}

TEST_F(ChannelTest, AFailedHandOverEndsTheProcessWith217) {
  channel.HandOver = Refuse;
  EXPECT_EXIT(
      {
        WriteLiteral(channel, "lost");
        EndLine(channel);
      },
      ::testing::ExitedWithCode(217),  // eight digits in the 32-bit product, more natively
      "^An unhandled exception occurred at \\$[0-9A-F]{8,16}:\r\nI/O error 101: Disk Full\r\n");
}
#endif

}  // namespace
