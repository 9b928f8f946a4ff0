// The Windows clock: local wall-clock time to the millisecond. GetLocalTime advances in clock
// ticks of about 15.6 ms on many systems, which would show a 5 ms command as taking 0 or 16 ms;
// the precise system time (Windows 8 and later) is read instead where the system has it.
#include "core/clock.h"
#include "core/win32.h"

namespace {

using TPreciseTimeFunction = VOID(WINAPI*)(LPFILETIME);

TLocalTimeRec FromSystemTime(const SYSTEMTIME& time) {
  TLocalTimeRec result;
  result.Year = time.wYear;
  result.Month = time.wMonth;
  result.Day = time.wDay;
  result.Hour = time.wHour;
  result.Minute = time.wMinute;
  result.Second = time.wSecond;
  result.Millisecond = time.wMilliseconds;
  return result;
}

// Looked up at run time, so that the program still starts on a system without it.
TPreciseTimeFunction PreciseTimeFunction() {
  static const TPreciseTimeFunction function =
      SystemFunction<TPreciseTimeFunction>(L"kernel32.dll", "GetSystemTimePreciseAsFileTime");
  return function;
}

}  // namespace

TLocalTimeRec ReadLocalClock() {
  TPreciseTimeFunction precise = PreciseTimeFunction();
  if (precise != nullptr) {
    FILETIME utc;
    FILETIME local;
    SYSTEMTIME time;
    precise(&utc);
    // FileTimeToLocalFileTime applies the bias in force now, daylight saving time included,
    // which is what GetLocalTime adds to the system time; the conversion to SYSTEMTIME cuts the
    // 100 ns units down to whole milliseconds, as GetLocalTime does.
    if (FileTimeToLocalFileTime(&utc, &local) && FileTimeToSystemTime(&local, &time)) {
      return FromSystemTime(time);
    }
  }
  return ReadLocalClockCoarse();
}

namespace {

// FILETIME counts 100 ns units from 1 January 1601, UTC; the day numbers count from
// 30 December 1899, 109,205 days later.
constexpr int64_t FileTimeUnitsPerMillisecond = 10000;
constexpr int64_t OriginInFileTimeMilliseconds = int64_t{109205} * 86400000;

int64_t FileTimeValue(const FILETIME& time) {
  return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

FILETIME FileTimeOf(int64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
  return time;
}

}  // namespace

int64_t ReadUtcClock() {
  FILETIME utc;
  TPreciseTimeFunction precise = PreciseTimeFunction();
  if (precise != nullptr) {
    precise(&utc);
  } else {
    GetSystemTimeAsFileTime(&utc);
  }
  return FileTimeValue(utc) / FileTimeUnitsPerMillisecond - OriginInFileTimeMilliseconds;
}

int64_t UtcClockResolution() {
  static const int64_t resolution = [] {
    if (PreciseTimeFunction() != nullptr) return int64_t{1000};  // the cut to milliseconds
    // Without the precise time the system time moves once per clock interrupt, by the increment
    // GetSystemTimeAdjustment reports (100 ns units); 64 interrupts a second where it cannot say.
    DWORD adjustment = 0;
    DWORD increment = 0;
    BOOL disabled = FALSE;
    if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0) {
      return int64_t{15625};
    }
    // Rounded up, and never below the cut to milliseconds that ReadUtcClock adds.
    int64_t tick = (int64_t{increment} + 9) / 10;
    return tick > 1000 ? tick : int64_t{1000};
  }();
  return resolution;
}

int32_t LocalOffsetAt(int64_t utcMilliseconds) {
  FILETIME utc =
      FileTimeOf((utcMilliseconds + OriginInFileTimeMilliseconds) * FileTimeUnitsPerMillisecond);
  SYSTEMTIME utcParts;
  SYSTEMTIME localParts;
  FILETIME local;
  // The time zone's rules for that date, where FileTimeToLocalFileTime would apply today's bias
  // to any date: a run that starts in summer time and ends in winter time needs both offsets.
  if (!FileTimeToSystemTime(&utc, &utcParts) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &localParts) ||
      !SystemTimeToFileTime(&localParts, &local)) {
    if (!FileTimeToLocalFileTime(&utc, &local)) return 0;
  }
  // Whole minutes: every offset in use is one, and the SYSTEMTIME round trip keeps the
  // milliseconds, so the difference is exact.
  return static_cast<int32_t>((FileTimeValue(local) - FileTimeValue(utc)) /
                              (FileTimeUnitsPerMillisecond * 60000));
}

TLocalTimeRec ReadLocalClockCoarse() {
  SYSTEMTIME time;
  GetLocalTime(&time);
  return FromSystemTime(time);
}

int64_t ReadMonotonicClock() {
  static const int64_t frequency = [] {
    LARGE_INTEGER perSecond;
    return QueryPerformanceFrequency(&perSecond) && perSecond.QuadPart > 0 ? perSecond.QuadPart
                                                                           : int64_t{1};
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  // In two steps, so that counts of a system up for years at a high frequency do not overflow.
  int64_t seconds = count.QuadPart / frequency;
  int64_t rest = count.QuadPart % frequency;
  return seconds * 1000000 + rest * 1000000 / frequency;
}
