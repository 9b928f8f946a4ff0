// Moments of a timed run: the arithmetic from a UTC reading and an offset to local values.
#include "core/moment.h"

#include <algorithm>

#include "core/clock.h"

TMomentRec MomentAt(int64_t utcMilliseconds, int64_t monotonicMicroseconds,
                    TOffsetRule offsetRule) {
  TMomentRec moment;
  moment.UtcMilliseconds = utcMilliseconds;
  moment.OffsetMinutes = offsetRule(utcMilliseconds);
  moment.MonotonicMicroseconds = monotonicMicroseconds;
  return moment;
}

TMomentRec MomentAt(int64_t utcMilliseconds, TOffsetRule offsetRule) {
  return MomentAt(utcMilliseconds, utcMilliseconds * 1000, offsetRule);
}

DateTimeValue LocalDateTimeOf(const TMomentRec& moment) {
  int64_t local = moment.UtcMilliseconds + int64_t{moment.OffsetMinutes} * 60000;
  // Floor division: an instant before the origin lies in a negative day, counted from its start.
  int64_t day = local / MillisecondsPerDay;
  int64_t timeOfDay = local % MillisecondsPerDay;
  if (timeOfDay < 0) {
    day -= 1;
    timeOfDay += MillisecondsPerDay;
  }
  // Built as a reading of the local clock is built, so that both give the very same value.
  return JoinDateTime(static_cast<DateTimeValue>(day),
                      EncodeTime(0, 0, 0, static_cast<int32_t>(timeOfDay)));
}

namespace {

// Microseconds to the nearest millisecond, halves away from zero.
int64_t RoundedMilliseconds(int64_t microseconds) {
  return microseconds >= 0 ? (microseconds + 500) / 1000 : -((-microseconds + 500) / 1000);
}

}  // namespace

int64_t ClockStepTolerance(const TMomentRec& start, const TMomentRec& end) {
  int64_t step = std::max(start.UtcResolutionMicroseconds, end.UtcResolutionMicroseconds);
  int64_t length = end.MonotonicMicroseconds - start.MonotonicMicroseconds;
  return 2 * step + (length < 0 ? -length : length) / 2000;
}

int64_t ElapsedMillisecondsBetween(const TMomentRec& start, const TMomentRec& end) {
  int64_t byClock = end.UtcMilliseconds - start.UtcMilliseconds;
  int64_t byCounter = end.MonotonicMicroseconds - start.MonotonicMicroseconds;
  int64_t apart = byClock * 1000 - byCounter;
  int64_t tolerance = ClockStepTolerance(start, end);
  return apart >= -tolerance && apart <= tolerance ? byClock : RoundedMilliseconds(byCounter);
}

DateTimeValue ElapsedBetween(const TMomentRec& start, const TMomentRec& end) {
  return static_cast<DateTimeValue>(ElapsedMillisecondsBetween(start, end)) /
         static_cast<DateTimeValue>(MillisecondsPerDay);
}

const TClockRec SystemClock = {ReadUtcClock, ReadMonotonicClock, LocalOffsetAt, UtcClockResolution};

TMomentRec MomentNow(const TClockRec& clock) {
  int64_t monotonic = clock.Monotonic();
  int64_t utc = clock.Utc();
  TMomentRec moment = MomentAt(utc, monotonic, clock.OffsetAt);
  moment.UtcResolutionMicroseconds = clock.UtcResolution();
  return moment;
}

TMomentRec CurrentMoment() { return MomentNow(SystemClock); }
