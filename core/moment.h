// Moments of a timed run: instants read from the UTC clock, each shown as local time with the
// offset in force at that instant, and the time between two of them. An elapsed time taken this
// way stays right when daylight saving time begins or ends during the run; beside each instant
// the monotonic counter is read, so that it stays right when the clock itself is stepped too.
#ifndef CHRONEX_CORE_MOMENT_H_
#define CHRONEX_CORE_MOMENT_H_

#include <cstdint>

#include "core/datetime.h"

/// An instant, to the millisecond, and the local offset in force then.
struct TMomentRec {
  /// Milliseconds from 30 December 1899 at 00:00 UTC (the day-number origin, taken in UTC).
  int64_t UtcMilliseconds = 0;
  /// Local time minus UTC at that instant, in minutes (120 for summer time in Central Europe).
  int32_t OffsetMinutes = 0;
  /// The monotonic counter then (ReadMonotonicClock), in microseconds from an origin of its own:
  /// only the difference of two moments' readings means anything.
  int64_t MonotonicMicroseconds = 0;
  /// The step the UTC clock moves in (UtcClockResolution), in microseconds: UtcMilliseconds may
  /// lie up to that far behind the instant it was read at. A precise clock's unless read otherwise.
  int64_t UtcResolutionMicroseconds = 1000;
};

/// The local offset in minutes in force at an instant given as UTC milliseconds (as in
/// TMomentRec): the time zone's rules for that date.
using TOffsetRule = int32_t (*)(int64_t utcMilliseconds);

/// The moment of an instant, with the offset the rule gives for it and the monotonic counter's
/// reading then.
TMomentRec MomentAt(int64_t utcMilliseconds, int64_t monotonicMicroseconds, TOffsetRule offsetRule);
/// The moment of an instant of a clock that is never stepped: its counter reads the instant.
TMomentRec MomentAt(int64_t utcMilliseconds, TOffsetRule offsetRule);

/// The moment's local date and time: the same value CurrentLocalDateTime gives for a reading of
/// the local clock at that instant.
DateTimeValue LocalDateTimeOf(const TMomentRec& moment);

/// How far, in microseconds, the clock's interval from start to end and the counter's may differ
/// with the clock taken as not stepped: two steps of the coarser of the two UTC readings (each lies
/// up to a step behind its instant, and the counter is read beside it, not with it), plus 0.05 %
/// of the run's length by the counter, the most a time service slews the clock by (500 ppm). So
/// 2 ms for a short run on a precise clock, about 31 ms on a clock that moves in ticks of 15.6 ms,
/// 1.8 s more over an hour: a step of the clock smaller than that is taken as part of the run.
int64_t ClockStepTolerance(const TMomentRec& start, const TMomentRec& end);

/// The time from start to end in days. When the interval of their UTC instants and that of their
/// counter readings agree within ClockStepTolerance, the UTC one (a clock that moves in ticks or
/// is slewed by time synchronisation is not stepped): a change of the local offset between the
/// two does not show in it, and both instants are whole milliseconds, so it agrees to the
/// millisecond with the two local times shown. When they do not, the clock was stepped
/// between the two (time synchronisation, a manual change, a virtual machine resumed), and the
/// counter's interval, to the nearest millisecond, is the time that passed; the local times shown
/// are still the clock's, and differ from it by the step.
DateTimeValue ElapsedBetween(const TMomentRec& start, const TMomentRec& end);

/// The same time from start to end as a whole number of milliseconds: ElapsedBetween is this
/// divided by MillisecondsPerDay, so the two never disagree.
int64_t ElapsedMillisecondsBetween(const TMomentRec& start, const TMomentRec& end);

/// The readings a moment is made of: the system's (clock.h), or stand-ins in tests.
struct TClockRec {
  int64_t (*Utc)();            ///< as ReadUtcClock
  int64_t (*Monotonic)();      ///< as ReadMonotonicClock
  TOffsetRule OffsetAt;        ///< as LocalOffsetAt
  int64_t (*UtcResolution)();  ///< as UtcClockResolution
};

/// ReadUtcClock, ReadMonotonicClock, LocalOffsetAt and UtcClockResolution of clock.h.
extern const TClockRec SystemClock;

/// The moment now by this clock: its counter, then its UTC clock, read one right after the other.
TMomentRec MomentNow(const TClockRec& clock);

/// The moment now by the system's clock.
TMomentRec CurrentMoment();

#endif  // CHRONEX_CORE_MOMENT_H_
