// The lead bytes of a double-byte code page, from the system's table (IsDBCSLeadByteEx).
#include <bitset>
#include <cstdint>

#include "core/character_tail.h"
#include "core/win32.h"

bool IsLeadByte(uint32_t codePage, unsigned char byte) {
  // Asked for a whole run of bytes at a time, and nearly always of one code page (the console's):
  // that code page's 256 answers are kept.
  static uint32_t tableCodePage = UINT32_MAX;  // no code page yet
  static std::bitset<256> table;
  if (codePage != tableCodePage) {
    for (unsigned b = 0; b < 256; ++b) {
      table[b] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != FALSE;
    }
    tableCodePage = codePage;
  }
  return table[byte];
}
