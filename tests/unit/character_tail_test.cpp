// A character is never cut in two at a hand-over to a console: the tail that begins a character
// and the channel's pieces at a console, in UTF-8 and in the double-byte code pages; files and
// pipes keep their 256-byte pieces.
#include "core/character_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/channel.h"

namespace {

std::string Times(const std::string& piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(IncompleteCharacterTail, IsTheBeginningOfACharacterTheBytesDoNotFinish) {
  const std::string bees = Times("\x82\x82", 128);  // 932: full-width b, trail looks like lead
  struct Case {
    const char* what;
    uint32_t codePage;
    std::string bytes;
    size_t tail;
  } cases[] = {
      {"UTF-8, ASCII", 65001, "abc", 0},
      {"UTF-8, a whole two-byte character", 65001, "caf\xC3\xA9", 0},
      {"UTF-8, the lead of two", 65001, "caf\xC3", 1},
      {"UTF-8, two of three", 65001, "a\xE2\x82", 2},
      {"UTF-8, one of three", 65001, "a\xE2", 1},
      {"UTF-8, three of four", 65001, "\xF0\x9F\x98", 3},
      {"UTF-8, a whole four-byte character", 65001, "\xF0\x9F\x98\x80", 0},
      {"UTF-8, continuation bytes alone", 65001, "\x80\x80", 0},
      {"UTF-8, more continuations than announced", 65001, "\xC3\xA9\xA9", 0},
      {"UTF-8, no lead byte (C0, F5, FF)", 65001, "a\xC0", 0},
      {"UTF-8, F5 leads nothing", 65001, "a\xF5\x80", 0},
      {"UTF-8, empty", 65001, "", 0},
      {"932, a lead byte at the end", 932, "x\x82", 1},
      {"932, a whole character", 932, "x\x82\xA0", 0},
      {"932, 128 full-width b: the last 0x82 is a trail", 932, bees, 0},
      {"932, one lead more", 932, bees + "\x82", 1},
      {"932, a half-width katakana is one byte", 932, "\xB1\xB1", 0},
      {"932, E0 to FC lead too", 932, "a\xE0", 1},
      {"936, a lead byte at the end", 936, "x\xC4", 1},
      {"936, a whole character", 936, "x\xC4\xE3", 0},
      {"936, B1 leads (a one-byte katakana in 932)", 936, "\xB1\xB1\xB1", 1},
      {"936, FF leads nothing", 936, "a\xFF", 0},
      {"949, a lead byte after a whole character", 949, "\xB0\xA1\xB0", 1},
      {"949, a trail byte in ASCII's range", 949, "\x81\x41", 0},
      {"950, a trail byte in ASCII's range, then a lead", 950, "\xA4\x40\xA4", 1},
      {"950, C4 leads (a one-byte katakana in 932)", 950, "a\xC4", 1},
      {"1252 has no lead bytes", 1252, "caf\xE9\x82", 0},
      {"UTF-8 bytes in 1252", 1252, "caf\xC3", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncompleteCharacterTail(c.bytes.data(), c.bytes.size(), c.codePage), c.tail)
        << c.what;
  }
}

std::vector<std::string> HandedOver;

bool Record(void*, const char* bytes, size_t count, uint32_t*) {
  HandedOver.emplace_back(bytes, count);
  return true;
}

TEST(ConsoleHandOver, KeepsACharacterWholeAcrossTheBuffersWhereAFileGetsFullPieces) {
  const std::string eAcute = "x" + Times("\xC3\xA9", 200);  // the lead of the 128th at byte 255
  struct Case {
    const char* what;
    uint32_t codePage;
    std::string line;
    std::vector<size_t> console;  // the pieces at a console, CR LF included
    std::vector<size_t> file;     // the pieces anywhere else
  } cases[] = {
      {"UTF-8, x and 200 e-acute", 65001, eAcute, {255, 148}, {256, 147}},
      {"UTF-8, over four buffers",
       65001,
       "x" + Times("\xC3\xA9", 400),
       {255, 256, 256, 36},
       {256, 256, 256, 35}},
      {"UTF-8, three-byte euro signs", 65001, Times("\xE2\x82\xAC", 100), {255, 47}, {256, 46}},
      {"UTF-8, four-byte characters",
       65001,
       "ab" + Times("\xF0\x9F\x98\x80", 70),
       {254, 30},
       {256, 28}},
      {"UTF-8, a whole character at the end of the buffer",
       65001,
       Times("\xC3\xA9", 140),
       {256, 26},
       {256, 26}},
      {"932, x and 200 full-width b", 932, "x" + Times("\x82\x82", 200), {255, 148}, {256, 147}},
      {"932, 200 full-width b: every buffer ends whole",
       932,
       Times("\x82\x82", 200),
       {256, 146},
       {256, 146}},
      {"932, hiragana after a half-width katakana",
       932,
       "\xB1" + Times("\x82\xA0", 300),
       {255, 256, 92},
       {256, 256, 91}},
      {"1252 has no characters to cut", 1252, Times("\xE9", 300), {256, 46}, {256, 46}},
  };
  for (const Case& c : cases) {
    for (bool console : {true, false}) {
      HandedOver.clear();
      TChannelRec channel;
      BindChannel(channel, nullptr, c.codePage, "test channel");
      channel.HandOver = Record;
      channel.Console = console;
      WriteLiteral(channel, c.line.substr(0, 100));  // in pieces, as a report line is written
      WriteLiteral(channel, c.line.substr(100));
      EndLine(channel);
      std::vector<size_t> sizes;
      std::string joined;
      for (const std::string& piece : HandedOver) {
        sizes.push_back(piece.size());
        joined += piece;
      }
      EXPECT_EQ(sizes, console ? c.console : c.file) << c.what << (console ? ", console" : "");
      EXPECT_EQ(joined, c.line + "\r\n") << c.what;
      EXPECT_EQ(channel.Held, 0u);
    }
  }
}

}  // namespace
