// The lines of a capture and which of them are UTF-8, over a table of captures, read whole and in
// pieces; and where a piece of text may be cut between characters.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"

namespace {

using namespace std::string_literals;

using TLines = std::vector<std::pair<std::string, bool>>;  // a line's bytes, and whether UTF-8

// The capture cut into lines by FirstLineOf, as the channel walks it.
TLines Lines(std::string_view capture) {
  TLines lines;
  while (!capture.empty()) {
    TLineRec line = FirstLineOf(capture);
    if (line.Length == 0 || line.Length > capture.size()) {
      ADD_FAILURE() << "a line of " << line.Length << " bytes in " << capture.size();
      break;
    }
    lines.emplace_back(std::string(capture.substr(0, line.Length)), line.Utf8);
    capture.remove_prefix(line.Length);
  }
  return lines;
}

// The capture cut into lines by ScanLinePiece, read in pieces of `size` bytes (a piece that holds
// only a cut sequence is read again, longer), as the channel reads a text too long to hold.
TLines LinesInPieces(std::string_view capture, size_t size) {
  TLines lines;
  size_t start = 0;
  while (start < capture.size()) {
    TLineScanRec scan;
    size_t end = start;
    while (!scan.Ended && end < capture.size()) {
      size_t consumed = 0;
      for (size_t piece = size; consumed == 0 && !scan.Ended; piece *= 2) {
        std::string_view view = capture.substr(end, piece);
        consumed = ScanLinePiece(scan, view, end + view.size() == capture.size());
      }
      end += consumed;
    }
    lines.emplace_back(std::string(capture.substr(start, end - start)),
                       scan.Valid && scan.NonAscii);
    start = end;
  }
  return lines;
}

std::string Show(const TLines& lines) {
  std::string out;
  for (const auto& [bytes, utf8] : lines) {
    out += utf8 ? "utf8[" : "other[";
    for (unsigned char c : bytes) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\%02X", c);
      out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    out += "] ";
  }
  return out;
}

TEST(Utf8LinesTest, CapturesCutIntoLinesAndClassified) {
  struct Case {
    const char* what;
    std::string capture;
    TLines lines;
  } cases[] = {
      {"empty capture", "", {}},
      {"ASCII only: no line is UTF-8",
       "abc\r\ndef\n\n",
       {{"abc\r\n", false}, {"def\n", false}, {"\n", false}}},
      {"last line without LF", "a\nb\xC3\xA9", {{"a\n", false}, {"b\xC3\xA9", true}}},
      {"two, three and four bytes",
       "caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80\r\n",
       {{"caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80\r\n", true}}},
      {"the edges of each range: U+0080, U+0800, U+D7FF, U+E000, U+10000, U+10FFFF",
       "\xC2\x80\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       {{"\xC2\x80\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true}}},
      {"overlong forms",
       "\xC0\xAF\n\xC1\xBF\n\xE0\x9F\xBF\n\xF0\x8F\xBF\xBF\n",
       {{"\xC0\xAF\n", false},
        {"\xC1\xBF\n", false},
        {"\xE0\x9F\xBF\n", false},
        {"\xF0\x8F\xBF\xBF\n", false}}},
      {"surrogates, alone and as a pair",
       "\xED\xA0\x80\n\xED\xBF\xBF\n\xED\xA0\xBD\xED\xB8\x80",
       {{"\xED\xA0\x80\n", false}, {"\xED\xBF\xBF\n", false}, {"\xED\xA0\xBD\xED\xB8\x80", false}}},
      {"above U+10FFFF, and bytes that never lead",
       "\xF4\x90\x80\x80\n\xF5\x80\x80\x80\n\xFF\n",
       {{"\xF4\x90\x80\x80\n", false}, {"\xF5\x80\x80\x80\n", false}, {"\xFF\n", false}}},
      {"cut short by the LF, by the end, a lone continuation byte",
       "\xE2\x98\nok\xC3\xA9\n\x80\n\xF0\x9F\x98",
       {{"\xE2\x98\n", false}, {"ok\xC3\xA9\n", true}, {"\x80\n", false}, {"\xF0\x9F\x98", false}}},
      {"a line valid up to a bad byte",
       "\xC3\xA9\xE9 \xC3\xA9\r\n",
       {{"\xC3\xA9\xE9 \xC3\xA9\r\n", false}}},
      {"1252 text",
       "caf\xE9\r\nna\xEFve\r\n\x80 5\r\n",
       {{"caf\xE9\r\n", false}, {"na\xEFve\r\n", false}, {"\x80 5\r\n", false}}},
      {"932 text: kanji, half-width katakana",
       "\x93\xFA\x96\x7B\x8C\xEA\r\n\xB1\xB2\r\n",
       {{"\x93\xFA\x96\x7B\x8C\xEA\r\n", false}, {"\xB1\xB2\r\n", false}}},
      {"UTF-8 and 1252 lines in one capture, NUL and CR inside lines",
       "caf\xC3\xA9\r\ncaf\xE9\r\n\0\r\xC3\xA9"s,
       {{"caf\xC3\xA9\r\n", true}, {"caf\xE9\r\n", false}, {"\0\r\xC3\xA9"s, true}}},
      // The limit of telling them apart: 1252 text that happens to be valid UTF-8 ("Ã©").
      {"1252 bytes that form UTF-8", "\xC3\xA9\n", {{"\xC3\xA9\n", true}}},
  };
  for (const Case& c : cases) {
    TLines lines = Lines(c.capture);
    EXPECT_EQ(lines, c.lines) << c.what << "\n  got " << Show(lines) << "\n want " << Show(c.lines);
    // Read in pieces of any size, a line has the same length and kind.
    for (size_t size = 1; size <= 9; ++size) {
      TLines pieces = LinesInPieces(c.capture, size);
      EXPECT_EQ(pieces, c.lines) << c.what << ", pieces of " << size << "\n  got " << Show(pieces);
    }
    // The whole-text check agrees: a line is valid UTF-8 when it is UTF-8 or ASCII alone.
    for (const auto& [bytes, utf8] : c.lines) {
      bool ascii = std::all_of(bytes.begin(), bytes.end(),
                               [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
      EXPECT_EQ(IsValidUtf8(bytes), utf8 || ascii) << c.what << ": " << Show({{bytes, utf8}});
    }
  }
  EXPECT_EQ(FirstLineOf("").Length, 0u);
  EXPECT_TRUE(IsValidUtf8(""));
}

TEST(Utf8Test, CompleteLengthLeavesOutASequenceCutShort) {
  struct Case {
    std::string bytes;
    size_t complete;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"ab\xC3", 2},             // two bytes, one there
      {"ab\xC3\xA9", 4},         // whole
      {"a\xE2\x98", 1},          // three bytes, two there
      {"a\xF0\x9F\x98", 1},      // four bytes, three there
      {"a\xF0\x9F\x98\x80", 5},  // whole
      {"a\xE0\x80", 3},          // no sequence's start (overlong): left to the converter
      {"a\x80\x80", 3},          // continuation bytes without a lead
      {"\xC3\xA9\xC3", 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompleteUtf8Length(c.bytes), c.complete) << Show({{c.bytes, false}});
}

TEST(CharacterCutTest, EndsAtACharactersEndInEachKindOfCodePage) {
  struct Case {
    uint32_t codePage;
    std::string bytes;
    size_t cut;
  } cases[] = {
      {1252, "caf\xE9", 4},  // one byte a character: anywhere
      {850, "\x82\x82", 2},
      {65001, "caf\xC3", 3},  // UTF-8: not inside a sequence
      {65001, "caf\xC3\xA9", 5},
      {932, "\x93\xFA\x96\x7B", 4},  // two kanji, whole
      {932, "\x93\xFA\x96", 2},      // the second one's lead byte alone at the end
      {932, "a\x81", 1},
      {932, "\x93\x93\x93", 2},  // a trail byte that could lead: found by the walk
      {932, "\xB1\xB2", 2},      // half-width katakana: one byte each
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterCut(c.bytes, c.codePage), c.cut)
        << c.codePage << ": " << Show({{c.bytes, false}});
  }
}

TEST(Utf8Test, EncodesEachLength) {
  struct Case {
    char32_t codePoint;
    std::string bytes;
  } cases[] = {
      {U'A', "A"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2603, "\xE2\x98\x83"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeUtf8(c.codePoint), c.bytes) << std::hex << static_cast<uint32_t>(c.codePoint);
    EXPECT_TRUE(IsValidUtf8(c.bytes));
  }
}

}  // namespace
