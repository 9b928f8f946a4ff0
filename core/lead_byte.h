// The lead bytes of the double-byte code pages (932, 936, 949, 950, 1361): which bytes begin a
// two-byte character, as the system's table says. Read with lead_byte_win32.cpp on Windows; the
// native build has a stand-in, lead_byte_native.cpp, with the ranges of 932, 936, 949 and 950.
#ifndef CHRONEX_CORE_LEAD_BYTE_H_
#define CHRONEX_CORE_LEAD_BYTE_H_

#include <cstdint>

/// Whether the byte begins a two-byte character in this code page (IsDBCSLeadByteEx); false for
/// every byte of a single-byte code page and of UTF-8.
bool IsLeadByte(uint32_t codePage, unsigned char byte);

#endif  // CHRONEX_CORE_LEAD_BYTE_H_
