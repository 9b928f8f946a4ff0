// Moments of a timed run: the arithmetic from a UTC reading and an offset to local values.
#include "core/moment.h"

#include "core/clock.h"

TMomentRec MomentAt(int64_t utcMilliseconds, TOffsetRule offsetRule) {
  TMomentRec moment;
  moment.UtcMilliseconds = utcMilliseconds;
  moment.OffsetMinutes = offsetRule(utcMilliseconds);
  return moment;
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

DateTimeValue ElapsedBetween(const TMomentRec& start, const TMomentRec& end) {
  return static_cast<DateTimeValue>(end.UtcMilliseconds - start.UtcMilliseconds) /
         static_cast<DateTimeValue>(MillisecondsPerDay);
}

TMomentRec CurrentMoment() { return MomentAt(ReadUtcClock(), LocalOffsetAt); }
