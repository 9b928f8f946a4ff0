// Moments of a timed run: instants read from the UTC clock, each shown as local time with the
// offset in force at that instant, and the time between two of them. An elapsed time taken this
// way stays right when daylight saving time begins or ends during the run.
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
};

/// The local offset in minutes in force at an instant given as UTC milliseconds (as in
/// TMomentRec): the time zone's rules for that date.
using TOffsetRule = int32_t (*)(int64_t utcMilliseconds);

/// The moment of an instant, with the offset the rule gives for it.
TMomentRec MomentAt(int64_t utcMilliseconds, TOffsetRule offsetRule);

/// The moment's local date and time: the same value CurrentLocalDateTime gives for a reading of
/// the local clock at that instant.
DateTimeValue LocalDateTimeOf(const TMomentRec& moment);

/// The time from start to end in days, from their UTC instants: a change of the local offset
/// between the two does not show in it. Negative when the end comes first. Both are whole
/// milliseconds, so the elapsed time agrees to the millisecond with the two local times shown.
DateTimeValue ElapsedBetween(const TMomentRec& start, const TMomentRec& end);

/// The moment now: ReadUtcClock and LocalOffsetAt of clock.h.
TMomentRec CurrentMoment();

#endif  // CHRONEX_CORE_MOMENT_H_
