// Moments and elapsed times across changes of the local offset, with a stand-in time zone, and
// the report's times of such runs byte for byte.
#include "core/moment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report.h"
#include "core/channel.h"
#include "core/clock.h"
#include "core/program_info.h"
#include "tests/unit/regional_formats_fixture.h"

namespace {

/// An instant in UTC, as TMomentRec counts it.
int64_t Utc(int year, int month, int day, int hour, int minute, int second = 0,
            int millisecond = 0) {
  return int64_t{EncodeDate(year, month, day)} * MillisecondsPerDay +
         ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
}

/// 01:00 UTC on the last Sunday of the month.
int64_t LastSundayAtOne(int year, int month) {
  int32_t last = EncodeDate(year, month, DaysInMonth(year, month));
  int32_t weekday = DecodeDateTime(last).Weekday;  // 1 = Sunday
  return (int64_t{last} - (weekday - 1)) * MillisecondsPerDay + 3600000;
}

/// The stand-in zone, Central European time: UTC+1, and UTC+2 from the last Sunday of March to
/// the last Sunday of October, both changes at 01:00 UTC (02:00 to 03:00 in spring, 03:00 back
/// to 02:00 in autumn).
int32_t CentralEurope(int64_t utc) {
  int year = DecodeDateTime(static_cast<DateTimeValue>(utc / MillisecondsPerDay)).Year;
  bool summer = utc >= LastSundayAtOne(year, 3) && utc < LastSundayAtOne(year, 10);
  return summer ? 120 : 60;
}

int32_t FixedOffset(int64_t) { return -300; }

std::string Shown(DateTimeValue value) {
  return RenderDateTime(ReportTimePattern, value, false).Bytes;
}

std::vector<std::string> HandedOver;

bool Record(void*, const char* bytes, size_t count, uint32_t*) {
  HandedOver.emplace_back(bytes, count);
  return true;
}

class MomentTest : public RegionalFormatsTest {
 protected:
  /// Report items 5 to 8 of a run from start to end, as the main routine writes them.
  std::string Closing(const TMomentRec& start, const TMomentRec& end) {
    return Closing(LocalDateTimeOf(start), LocalDateTimeOf(end), ElapsedBetween(start, end));
  }

  std::string Closing(DateTimeValue startTime, DateTimeValue endTime, DateTimeValue elapsed) {
    HandedOver.clear();
    BindChannel(OutChannel, nullptr, 0, "standard output");
    OutChannel.HandOver = Record;
    ProgramInfo = TFileVersionInfoRec{};
    ProgramInfo.ProgramDisplayName = AnsiText("CHRONEX");
    WriteReportClosing(startTime, endTime, elapsed, 0, 0);
    OutChannel.HandOver = nullptr;
    ProgramInfo = TFileVersionInfoRec{};
    std::string all;
    for (const std::string& piece : HandedOver) all += piece;
    return all;
  }
};

TEST_F(MomentTest, EachInstantShowsInTheOffsetInForceThen) {
  struct Case {
    int64_t utc;
    int32_t offset;
    const char* shown;
  } cases[] = {
      {Utc(2024, 10, 27, 0, 30), 120, "Sun 10/27/2024 at 02:30:00.000"},  // summer time
      {Utc(2024, 10, 27, 0, 59, 59, 999), 120, "Sun 10/27/2024 at 02:59:59.999"},
      {Utc(2024, 10, 27, 1, 0), 60, "Sun 10/27/2024 at 02:00:00.000"},  // the hour again
      {Utc(2024, 10, 27, 1, 30), 60, "Sun 10/27/2024 at 02:30:00.000"},
      {Utc(2024, 3, 31, 0, 59, 59, 999), 60, "Sun 03/31/2024 at 01:59:59.999"},
      {Utc(2024, 3, 31, 1, 0), 120, "Sun 03/31/2024 at 03:00:00.000"},    // 02:00 never shows
      {Utc(2024, 12, 31, 23, 30), 60, "Wed 01/01/2025 at 00:30:00.000"},  // the offset's day
      {Utc(2024, 5, 24, 13, 2, 51, 123), 120, "Fri 05/24/2024 at 15:02:51.123"},
  };
  for (const Case& c : cases) {
    TMomentRec moment = MomentAt(c.utc, CentralEurope);
    EXPECT_EQ(moment.OffsetMinutes, c.offset) << c.shown;
    EXPECT_EQ(Shown(LocalDateTimeOf(moment)), c.shown);
  }
  // West of UTC, and an instant before the day numbers' origin, whose local day is negative.
  EXPECT_EQ(Shown(LocalDateTimeOf(MomentAt(Utc(2024, 1, 1, 3, 0, 0, 1), FixedOffset))),
            "Sun 12/31/2023 at 22:00:00.001");
  EXPECT_EQ(Show(LocalDateTimeOf(MomentAt(Utc(1899, 12, 30, 2, 0), FixedOffset))),
            Show(At(1899, 12, 29, 21, 0)));
}

TEST_F(MomentTest, RunsAcrossAChangeShowTheirTrueLengthAndEachTimeInItsOffset) {
  struct Case {
    int64_t start, end;
    const char* startShown;
    const char* endShown;
    const char* elapsed;
  } cases[] = {
      // The nightly job from 02:30 summer time to 02:30 winter time ran an hour (not 0).
      {Utc(2024, 10, 27, 0, 30), Utc(2024, 10, 27, 1, 30), "Sun 10/27/2024 at 02:30:00.000",
       "Sun 10/27/2024 at 02:30:00.000", "01:00:00.000"},
      // 30 minutes across the autumn change end at a local time before the start (not -00:30).
      {Utc(2024, 10, 27, 0, 50), Utc(2024, 10, 27, 1, 20), "Sun 10/27/2024 at 02:50:00.000",
       "Sun 10/27/2024 at 02:20:00.000", "00:30:00.000"},
      // Across the spring change: 01:50 to 03:10 is 20 minutes (not 80); the milliseconds of
      // start, end and elapsed agree.
      {Utc(2024, 3, 31, 0, 50, 0, 250), Utc(2024, 3, 31, 1, 10, 0, 125),
       "Sun 03/31/2024 at 01:50:00.250", "Sun 03/31/2024 at 03:10:00.125", "00:19:59.875"},
      // A day and an hour from winter into summer time: 25 hours by the clock on the wall are
      // 24 hours.
      {Utc(2024, 3, 30, 23, 0), Utc(2024, 3, 31, 23, 0), "Sun 03/31/2024 at 00:00:00.000",
       "Mon 04/01/2024 at 01:00:00.000", "24:00:00.000"},
      // Away from any change, what the local times say.
      {Utc(2024, 5, 24, 13, 2, 51, 123), Utc(2024, 5, 24, 13, 2, 51, 171),
       "Fri 05/24/2024 at 15:02:51.123", "Fri 05/24/2024 at 15:02:51.171", "00:00:00.048"},
      {Utc(2024, 1, 10, 12, 0, 0, 999), Utc(2024, 1, 11, 13, 0, 1, 0),
       "Wed 01/10/2024 at 13:00:00.999", "Thu 01/11/2024 at 14:00:01.000", "25:00:00.001"},
  };
  for (const Case& c : cases) {
    std::string expected = std::string("CHRONEX :    Start Time :  ") + c.startShown +
                           "\r\nCHRONEX :      End Time :  " + c.endShown +
                           "\r\nCHRONEX :  Elapsed Time :  " + c.elapsed +
                           "\r\n\r\nERRORLEVEL = 0 [0]\r\n\r\n";
    EXPECT_EQ(Closing(MomentAt(c.start, CentralEurope), MomentAt(c.end, CentralEurope)), expected)
        << c.startShown;
  }
}

TEST_F(MomentTest, AwayFromAChangeTheReportIsTheLocalTimesDifference) {
  // The report as the difference of the two local values gives it, for runs of many lengths
  // from starts at odd milliseconds: the same bytes.
  const int64_t starts[] = {Utc(2024, 5, 24, 13, 2, 51, 123), Utc(2024, 12, 31, 23, 59, 59, 999),
                            Utc(1999, 2, 28, 0, 0, 0, 1)};
  const int64_t lengths[] = {0,       1,        7,         499,       500,       999,
                             1000,    59999,    60001,     3599999,   3600000,   86399999,
                             8640000, 90000001, 123456789, 863999999, 3600000000};
  for (int64_t start : starts) {
    for (int64_t length : lengths) {
      TMomentRec from = MomentAt(start, FixedOffset);
      TMomentRec to = MomentAt(start + length, FixedOffset);
      DateTimeValue startTime = LocalDateTimeOf(from);
      DateTimeValue endTime = LocalDateTimeOf(to);
      EXPECT_EQ(Closing(from, to), Closing(startTime, endTime, endTime - startTime))
          << start << " + " << length;
    }
  }
}

// A stand-in clock: each reading takes the next value of its script; its UTC clock moves in steps
// of StandInStep microseconds.
std::vector<int64_t> UtcScript;
std::vector<int64_t> CounterScript;
int64_t StandInStep = 1000;
int64_t ScriptedUtc() {
  int64_t value = UtcScript.front();
  UtcScript.erase(UtcScript.begin());
  return value;
}
int64_t ScriptedCounter() {
  int64_t value = CounterScript.front();
  CounterScript.erase(CounterScript.begin());
  return value;
}
int64_t StandInResolution() { return StandInStep; }
const TClockRec StandInClock = {ScriptedUtc, ScriptedCounter, FixedOffset, StandInResolution};

constexpr int64_t Tick = 15625;  // a clock that moves 64 times a second, as Windows 7's does

/// The elapsed time of a run from start to end by the stand-in clock, as the report shows it.
std::string ElapsedShown(int64_t step, int64_t clockStart, int64_t clockEnd, int64_t counterStart,
                         int64_t counterEnd) {
  StandInStep = step;
  UtcScript = {clockStart, clockEnd};
  CounterScript = {counterStart, counterEnd};
  TMomentRec from = MomentNow(StandInClock);
  TMomentRec to = MomentNow(StandInClock);
  StandInStep = 1000;
  return RenderDateTime(ReportElapsedPattern, ElapsedBetween(from, to), true).Bytes;
}

TEST_F(MomentTest, AClockSteppedDuringTheRunGivesTheCountersElapsedTime) {
  const int64_t start = Utc(2024, 5, 24, 13, 2, 51, 123);
  const int64_t counter = 987654321012;  // the counter's origin is its own
  struct Case {
    const char* what;
    int64_t clockEnd;    // the UTC clock's end reading
    int64_t counterEnd;  // the counter's, in microseconds
    const char* endShown;
    const char* elapsed;
  } cases[] = {
      {"stepped forward an hour in a run of 5.25 s", start + 5250 + 3600000, counter + 5250400,
       "Fri 05/24/2024 at 09:02:56.373", "00:00:05.250"},
      {"stepped back 4 s in a run of 0.88 s (not -00:00:03.120)", start + 880 - 4000,
       counter + 880000, "Fri 05/24/2024 at 08:02:48.003", "00:00:00.880"},
      {"stepped back a day in a run of 25 hours", start + 90000000 - 86400000,
       counter + 90000000499, "Fri 05/24/2024 at 09:02:51.123", "25:00:00.000"},
      {"a step of 3 ms shows in a run of 1 s", start + 1000 + 3, counter + 1000000,
       "Fri 05/24/2024 at 08:02:52.126", "00:00:01.000"},
      {"the counter to the nearest millisecond", start + 2000 - 10, counter + 2000500,
       "Fri 05/24/2024 at 08:02:53.113", "00:00:02.001"},
  };
  for (const Case& c : cases) {
    UtcScript = {start, c.clockEnd};
    CounterScript = {counter, c.counterEnd};
    TMomentRec from = MomentNow(StandInClock);
    TMomentRec to = MomentNow(StandInClock);
    std::string expected =
        std::string("CHRONEX :    Start Time :  Fri 05/24/2024 at 08:02:51.123") +
        "\r\nCHRONEX :      End Time :  " + c.endShown +
        "\r\nCHRONEX :  Elapsed Time :  " + c.elapsed + "\r\n\r\nERRORLEVEL = 0 [0]\r\n\r\n";
    EXPECT_EQ(Closing(from, to), expected) << c.what;
  }
}

TEST_F(MomentTest, ATickingOrSlewedClockIsNotStepped) {
  // Against fixed answers: the end minus the start where the clock moves in ticks of 15.6 ms or
  // runs fast or slow under time synchronisation, the counter's time where it was stepped.
  const int64_t start = Utc(2024, 5, 24, 13, 2, 51, 123);
  const int64_t counter = 5000;
  const int64_t hour = 3600000;
  struct Case {
    const char* what;
    int64_t step;       // the UTC clock's, in microseconds
    int64_t byClock;    // the UTC clock's interval, in milliseconds
    int64_t byCounter;  // the counter's, in microseconds
    const char* elapsed;
  } cases[] = {
      {"9 ms within one tick: start and end read alike", Tick, 0, 9000, "00:00:00.000"},
      {"9 ms across a tick", Tick, 15, 9000, "00:00:00.015"},
      {"a tick in 1 ms", Tick, 16, 1000, "00:00:00.016"},
      {"a second in ticks, read late at its start", Tick, 985, 1015000, "00:00:00.985"},
      {"2 ms apart in a second: no step", 1000, 1002, 1000000, "00:00:01.002"},
      {"3 ms apart in a second: a step", 1000, 1003, 1000000, "00:00:01.000"},
      {"31 ms apart in a second on the tick clock: no step", Tick, 1031, 1000000, "00:00:01.031"},
      {"32 ms apart: a step", Tick, 969, 1001000, "00:00:01.001"},
      {"stepped back 2 s on the tick clock", Tick, 8000, 10000000, "00:00:10.000"},
      {"50 ppm fast over an hour", 1000, hour + 180, hour * 1000, "01:00:00.180"},
      {"500 ppm slow over an hour", 1000, hour - 1800, hour * 1000, "00:59:58.200"},
      {"50 ppm fast over a minute", 1000, 60003, 60000000, "00:01:00.003"},
      {"a step of 2 s in an hour shows", 1000, hour + 2000, hour * 1000, "01:00:00.000"},
      {"a step of 1 s in a minute shows", 1000, 61000, 60000000, "00:01:00.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedShown(c.step, start, start + c.byClock, counter, counter + c.byCounter),
              c.elapsed)
        << c.what;
  }
}

TEST_F(MomentTest, WithoutAStepTheReportIsTheClocksDifference) {
  // The counter within the tolerance of the clock either way, over short and long runs: the bytes
  // are the two local values' difference, whatever the counter says.
  const int64_t start = Utc(2024, 12, 31, 23, 59, 59, 999);
  const int64_t counter = 5000;
  for (int64_t length :
       {int64_t{0}, int64_t{1}, int64_t{48}, int64_t{1500}, int64_t{3600000}, int64_t{90000001}}) {
    for (int64_t drift :
         {int64_t{-2000}, int64_t{-1999}, int64_t{-700}, int64_t{0}, int64_t{999}, int64_t{2000}}) {
      UtcScript = {start, start + length};
      CounterScript = {counter, counter + length * 1000 + drift};
      TMomentRec from = MomentNow(StandInClock);
      TMomentRec to = MomentNow(StandInClock);
      DateTimeValue startTime = LocalDateTimeOf(from);
      DateTimeValue endTime = LocalDateTimeOf(to);
      EXPECT_EQ(Closing(from, to), Closing(startTime, endTime, endTime - startTime))
          << length << " ms, the counter " << drift << " us off";
    }
  }
}

TEST(CurrentMoment, IsTheLocalClockToTheMillisecond) {
  // Read between two readings of the local clock, it shows a time between theirs (the clocks
  // cut to whole milliseconds alike); a change of the offset in between would fail it.
  auto value = [](const TLocalTimeRec& t) {
    return At(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond);
  };
  DateTimeValue before = value(ReadLocalClock());
  DateTimeValue now = LocalDateTimeOf(CurrentMoment());
  DateTimeValue after = value(ReadLocalClock());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
