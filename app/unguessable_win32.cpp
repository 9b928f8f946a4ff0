// Random name parts from the system's random source.
#include "app/unguessable_win32.h"

#include <cstdint>

#include "core/win32.h"
// After <windows.h>: the system's random source, RtlGenRandom.
#include <ntsecapi.h>

std::wstring UnguessableHex() {
  uint64_t value = 0;
  if (!RtlGenRandom(&value, sizeof value)) {
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    value = (static_cast<uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15ull) ^ GetCurrentProcessId();
  }
  wchar_t digits[17];
  for (int i = 15; i >= 0; --i, value >>= 4) digits[i] = L"0123456789abcdef"[value & 15];
  digits[16] = L'\0';
  return digits;
}
