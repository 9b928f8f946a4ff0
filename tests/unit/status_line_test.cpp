// The status line's portable half: its text, its cut to the console's width, its pace, and what
// it writes and erases.
#include "app/status_line.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusLineText, NameTimeAndSize) {
  struct Case {
    int64_t milliseconds;
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, 0, "CHRONEX : running 00:00:00 . 0 bytes captured"},
      {999, 1, "CHRONEX : running 00:00:00 . 1 byte captured"},
      {2500, 1023, "CHRONEX : running 00:00:02 . 1023 bytes captured"},
      {83999, 1024, "CHRONEX : running 00:01:23 . 1.0 KB captured"},
      {3599000, 14889780, "CHRONEX : running 00:59:59 . 14.2 MB captured"},
      // Hours count on past a day; a size just under the next unit is cut, not rounded up.
      {90000000, 1048575, "CHRONEX : running 25:00:00 . 1023.9 KB captured"},
      // Exactly 1024 of a unit is the next unit's 1.0, at each step.
      {1000, uint64_t{1} << 20, "CHRONEX : running 00:00:01 . 1.0 MB captured"},
      {1000, (uint64_t{1} << 30) - 1, "CHRONEX : running 00:00:01 . 1023.9 MB captured"},
      {1000, uint64_t{1} << 30, "CHRONEX : running 00:00:01 . 1.0 GB captured"},
      {1000, uint64_t{1} << 40, "CHRONEX : running 00:00:01 . 1.0 TB captured"},
      {360000000, uint64_t{5} << 30, "CHRONEX : running 100:00:00 . 5.0 GB captured"},
      {1000, uint64_t{3} << 50, "CHRONEX : running 00:00:01 . 3072.0 TB captured"},
      // A time below zero (a reading before the start) shows none.
      {-5000, 0, "CHRONEX : running 00:00:00 . 0 bytes captured"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusLineText("CHRONEX", c.milliseconds, c.bytes), c.text) << c.milliseconds;
  }
}

TEST(CutToColumns, CutsBetweenCharactersAndCountsWideOnesTwice) {
  struct Case {
    const char* text;
    size_t columns;
    const char* cut;
    size_t used;
  } cases[] = {
      {"abcdef", 10, "abcdef", 6},
      {"abcdef", 6, "abcdef", 6},
      {"abcdef", 4, "abcd", 4},
      {"abc", 0, "", 0},
      {"", 5, "", 0},
      {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t", 2},            // é: two bytes, one column
      {"\xE6\x97\xA5\xE6\x9C\xAC", 3, "\xE6\x97\xA5", 2},  // 日本: two columns each
      {"a\xF0\x9F\x98\x80", 2, "a", 1},                    // a four-byte character never split
      {"a\xE6\x97", 5, "a", 1},                            // a cut character is left out
  };
  for (const Case& c : cases) {
    size_t used = 99;
    EXPECT_EQ(CutToColumns(c.text, c.columns, &used), c.cut) << c.text << " " << c.columns;
    EXPECT_EQ(used, c.used) << c.text << " " << c.columns;
  }
}

TEST(StatusErasure, TakesTheLineBack) {
  EXPECT_EQ(StatusErasure(0), "");
  EXPECT_EQ(StatusErasure(3), "\r   \r");
}

int32_t InUtc(int64_t) { return 0; }

/// A line whose run started when the counter read 100 s (and the clock something else).
TStatusLineRec ActiveStatus() {
  TStatusLineRec status;
  status.Active = true;
  status.DisplayName = "T";
  StartStatusLine(status, MomentAt(int64_t{45000} * MillisecondsPerDay, 100000000, InUtc));
  return status;
}

TEST(StatusWait, DueOnceASecondAndNeverWhenInactive) {
  TStatusLineRec status = ActiveStatus();
  EXPECT_EQ(StatusWait(status, 100000), 1000u);  // the first second shows nothing
  EXPECT_EQ(StatusWait(status, 100999), 1u);
  EXPECT_EQ(StatusWait(status, 101000), 0u);
  EXPECT_EQ(StatusWait(status, 250000), 0u);  // late: due at once
  EXPECT_EQ(StatusWait(status, 50000), 0u);   // a reading before the start: due at once
  status.Active = false;
  EXPECT_EQ(StatusWait(status, 101000), StatusNeverDue);
}

TEST(StatusLine, CountsTheRunByTheCounterNotTheClock) {
  // The start's clock and counter readings an hour apart (their origins differ, and a step of the
  // clock moves the one alone): the line counts from the counter's, and shows the 2.5 s that
  // passed by it, not the clock's.
  TStatusLineRec status;
  status.Active = true;
  status.DisplayName = "T";
  StartStatusLine(status, MomentAt(int64_t{45000} * MillisecondsPerDay + 3600000,
                                   int64_t{45000} * MillisecondsPerDay * 1000, InUtc));
  const int64_t start = int64_t{45000} * MillisecondsPerDay;
  EXPECT_EQ(StatusWait(status, start + 400), 600u);
  EXPECT_EQ(StatusRewrite(status, start + 2500, 5, 79),
            "\rT : running 00:00:02 . 5 bytes captured");
  EXPECT_EQ(status.Text, "T : running 00:00:02 . 5 bytes captured");
}

TEST(StatusRewrite, WritesInPlaceAndCoversWhatIsLeftOfALongerLine) {
  TStatusLineRec status = ActiveStatus();
  EXPECT_EQ(StatusRewrite(status, 101000, 1023, 79),
            "\rT : running 00:00:01 . 1023 bytes captured");
  EXPECT_TRUE(status.Shown);
  EXPECT_EQ(status.Columns, 42u);
  EXPECT_EQ(StatusWait(status, 101000), 1000u);
  // 1.0 KB is shorter than 1023 bytes: blanks over the four columns left.
  EXPECT_EQ(StatusRewrite(status, 102000, 1024, 79),
            "\rT : running 00:00:02 . 1.0 KB captured    ");
  EXPECT_EQ(status.Columns, 38u);
  // A console narrowed to 10 columns: the line and its blanks stay within them.
  EXPECT_EQ(StatusRewrite(status, 103000, 1024, 10), "\rT : runnin");
  EXPECT_EQ(status.Columns, 10u);
  // No column at all: nothing written, due again a period later.
  TStatusLineRec narrow = ActiveStatus();
  EXPECT_EQ(StatusRewrite(narrow, 101000, 0, 0), "");
  EXPECT_FALSE(narrow.Shown);
  EXPECT_EQ(StatusWait(narrow, 101000), 1000u);
}

}  // namespace
