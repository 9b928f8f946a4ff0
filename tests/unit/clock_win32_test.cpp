// Windows only: CurrentLocalDateTime against the system's own clocks. It must be local
// wall-clock time to the millisecond, agree with GetLocalTime to within a clock tick, and follow
// the performance counter, not the 15.6 ms tick, between readings a few milliseconds apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/clock.h"
#include "core/datetime.h"
#include "core/win32.h"

namespace {

// GetLocalTime advances in ticks of about 15.6 ms; one tick either way, and a little slack.
constexpr double kTickMilliseconds = 17;

// The value of a reading by the system's own calendar arithmetic: FILETIME counts 100 ns units
// from 1 January 1601, 109,205 days before 30 December 1899.
DateTimeValue ValueOf(const SYSTEMTIME& time) {
  FILETIME file;
  EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
  double units = static_cast<double>((uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime);
  return units / 864e9 - 109205;
}

double MillisecondsBetween(DateTimeValue from, DateTimeValue to) {
  return (to - from) * 86400000.0;
}

double Elapsed(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

TEST(ClockWin32, CurrentLocalDateTimeIsGetLocalTimeToTheMillisecond) {
  SYSTEMTIME before;
  SYSTEMTIME after;
  GetLocalTime(&before);
  DateTimeValue now = CurrentLocalDateTime();
  GetLocalTime(&after);

  EXPECT_GE(MillisecondsBetween(ValueOf(before), now), -kTickMilliseconds);
  EXPECT_LE(MillisecondsBetween(now, ValueOf(after)), kTickMilliseconds + 1000)
      << "slow machine or a clock far from local time";
  EXPECT_GE(MillisecondsBetween(now, ValueOf(after)), -kTickMilliseconds);

  // Whole milliseconds of local time, not of UTC: the decoded hour is GetLocalTime's hour.
  double milliseconds = (now - std::floor(now)) * 86400000.0;
  EXPECT_NEAR(milliseconds, std::round(milliseconds), 1e-3);
  TDateTimePartsRec parts = DecodeDateTime(now);
  EXPECT_TRUE(parts.Hour == before.wHour || parts.Hour == after.wHour);
  EXPECT_TRUE(parts.Day == before.wDay || parts.Day == after.wDay);
}

TEST(ClockWin32, ReadingsAFewMillisecondsApartDifferByThatMuch) {
  // Retried when the thread was held up between the readings, which a busy machine may do.
  double difference = 0;
  double counted = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    LARGE_INTEGER start;
    LARGE_INTEGER now;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    DateTimeValue first = CurrentLocalDateTime();
    do {
      QueryPerformanceCounter(&now);
    } while (Elapsed(start, now) < 5);
    DateTimeValue second = CurrentLocalDateTime();
    QueryPerformanceCounter(&end);
    difference = MillisecondsBetween(first, second);
    counted = Elapsed(start, end);
    if (counted < 8) break;
  }
  ASSERT_LT(counted, 8) << "never measured undisturbed";
  EXPECT_GE(difference, 4);  // not 0: the clock did not stand still for a tick
  EXPECT_LE(difference, 9);  // nor 16: it did not jump by one
  EXPECT_NEAR(difference, counted, 2);
}

TEST(ClockWin32, TheCounterAndTheClockAdvanceTogether) {
  // An unstepped clock and the counter agree well within the 2 ms that tell a step, over a run of
  // some hundred milliseconds; the counter counts microseconds.
  int64_t counterStart = ReadMonotonicClock();
  int64_t clockStart = ReadUtcClock();
  Sleep(300);
  int64_t counterEnd = ReadMonotonicClock();
  int64_t clockEnd = ReadUtcClock();
  int64_t byCounter = counterEnd - counterStart;
  EXPECT_GE(byCounter, 290000);
  EXPECT_LE(byCounter, 5000000) << "slow machine";
  EXPECT_NEAR(static_cast<double>((clockEnd - clockStart) * 1000), static_cast<double>(byCounter),
              1500);
}

TEST(ClockWin32, TheClocksStepIsAMillisecondWhereItIsPrecise) {
  // The step the clock-step rule allows two of: the cut to milliseconds where the precise system
  // time is read (Windows 8 and later, Wine), the clock tick (about 15.6 ms) where it is not.
  bool precise = SystemFunction<void*>(L"kernel32.dll", "GetSystemTimePreciseAsFileTime");
  if (precise) {
    EXPECT_EQ(UtcClockResolution(), 1000);
  } else {
    EXPECT_GE(UtcClockResolution(), 1000);
    EXPECT_LE(UtcClockResolution(), 20000);
  }
}

TEST(ClockWin32, TheCoarseClockIsGetLocalTime) {
  // To the minute, read again should a minute begin between the two readings: a clock running
  // in UTC differs by the zone's offset (the unit_zone entry runs this away from UTC).
  for (int attempt = 0; attempt < 3; ++attempt) {
    SYSTEMTIME before;
    GetLocalTime(&before);
    TLocalTimeRec coarse = ReadLocalClockCoarse();
    SYSTEMTIME after;
    GetLocalTime(&after);
    if (before.wMinute != after.wMinute) continue;
    EXPECT_EQ(coarse.Year, before.wYear);
    EXPECT_EQ(coarse.Month, before.wMonth);
    EXPECT_EQ(coarse.Day, before.wDay);
    EXPECT_EQ(coarse.Hour, before.wHour);
    EXPECT_EQ(coarse.Minute, before.wMinute);
    return;
  }
  FAIL() << "a minute began between every pair of readings";
}

// The offset at instants in both halves of the year, and either side of both changes, in a zone
// with daylight saving time: Helsinki, UTC+2 in winter and UTC+3 in summer, which begins and ends
// at 01:00 UTC on the last Sunday of March and of October. Run by the unit_zone entry, under
// TZ=Europe/Helsinki, which Wine reads for the time zone of the programs it starts.
TEST(LocalOffsetAt, WinterAndSummerInAZoneWithDaylightSavingTime) {
  const char* zone = std::getenv("TZ");
  if (zone == nullptr || std::string(zone) != "Europe/Helsinki") {
    GTEST_SKIP() << "needs TZ=Europe/Helsinki (the unit_zone test)";
  }
  constexpr int64_t Hour = 3600000;
  struct Case {
    int64_t day;  // days from 30 December 1899
    int64_t time;
    int32_t offset;
  } cases[] = {
      {45306, 12 * Hour, 120},     // 15 January 2024, noon UTC
      {45488, 12 * Hour, 180},     // 15 July 2024
      {45382, 1 * Hour - 1, 120},  // 31 March 2024, 00:59:59.999 UTC: still winter time
      {45382, 1 * Hour, 180},      // 01:00 UTC: summer time
      {45592, 1 * Hour - 1, 180},  // 27 October 2024, 00:59:59.999 UTC: still summer time
      {45592, 1 * Hour, 120},      // 01:00 UTC: winter time again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalOffsetAt(c.day * 86400000 + c.time), c.offset) << c.day << " " << c.time;
  }
}

}  // namespace
