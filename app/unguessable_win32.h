// Name parts no one can guess in advance, for the objects the tool makes under a name others
// could take first (its output pipe, its spill file).
#ifndef CHRONEX_APP_UNGUESSABLE_WIN32_H_
#define CHRONEX_APP_UNGUESSABLE_WIN32_H_

#include <string>

/// 64 bits from the system's random source, as 16 hex digits. Should the source fail (it does
/// not on any system the tool runs on), the finest clock count mixed with the process id: still
/// different at each call, which with a creation that refuses an existing name is enough.
std::wstring UnguessableHex();

#endif  // CHRONEX_APP_UNGUESSABLE_WIN32_H_
