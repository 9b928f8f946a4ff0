// The clock, the one thing date and time text asks of the system: the local wall clock, the UTC
// clock with the time zone's offset for a given instant, and a monotonic counter that no setting
// of the clock moves. The Windows build reads them in
// clock_win32.cpp, the native build in clock_native.cpp; the arithmetic on what they give lives in
// the portable date and time files.
#ifndef CHRONEX_CORE_CLOCK_H_
#define CHRONEX_CORE_CLOCK_H_

#include <cstdint>

/// A local wall-clock reading, as the calendar date and the time of day to the millisecond.
struct TLocalTimeRec {
  uint16_t Year = 0;
  uint16_t Month = 0;  ///< 1 to 12
  uint16_t Day = 0;    ///< 1 to 31
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Millisecond = 0;
};

/// The local time now, to the millisecond and with a resolution of about a millisecond: on
/// Windows the precise system time where the system has it, turned into local time with the
/// bias GetLocalTime applies; GetLocalTime itself (clock ticks of about 15.6 ms) where it has not.
TLocalTimeRec ReadLocalClock();

/// The local time now as GetLocalTime gives it, in whole clock ticks on Windows. Reading dates
/// takes the current year and month from it.
TLocalTimeRec ReadLocalClockCoarse();

/// The UTC clock now, in whole milliseconds (cut, not rounded, as GetLocalTime cuts) from
/// 30 December 1899 at 00:00 UTC: on Windows the precise system time where the system has it, the
/// system time in clock ticks where it has not.
int64_t ReadUtcClock();

/// The step in which ReadUtcClock moves, in microseconds: 1,000 where it reads the precise system
/// time (cut to whole milliseconds); the system's clock tick where it reads the system time in
/// ticks (Windows 7: about 15,625, as GetSystemTimeAdjustment gives it). Two readings of an
/// unstepped clock differ from the time between them by less than two such steps.
int64_t UtcClockResolution();

/// Local time minus UTC, in minutes, at the instant given as in ReadUtcClock: the offset the time
/// zone's rules give for that date and time (daylight saving time included), not the one in force
/// now; on Windows the current offset when the system cannot say.
int32_t LocalOffsetAt(int64_t utcMilliseconds);

/// A monotonic count of microseconds from an origin of its own (the system's start on Windows):
/// only the difference of two readings means anything. It never goes back, and a step of the
/// clock (time synchronisation, a manual change, a virtual machine resumed) does not move it. On
/// Windows the performance counter (QueryPerformanceCounter).
int64_t ReadMonotonicClock();

#endif  // CHRONEX_CORE_CLOCK_H_
