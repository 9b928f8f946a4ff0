// Native stand-in for the system's lead-byte table: the double-byte code pages that Windows
// allows as ANSI code pages, with their lead-byte ranges; no lead bytes in any other code page.
#include "core/lead_byte.h"

bool IsLeadByte(uint32_t codePage, unsigned char byte) {
  switch (codePage) {
    case 932:  // Japanese
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:  // Simplified Chinese
    case 949:  // Korean
    case 950:  // Traditional Chinese
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}
