// The lead bytes of a double-byte code page, from the system's table (IsDBCSLeadByteEx). Asked
// afresh for every byte: a lookup in a table the system has loaded, and no state of its own that
// two threads writing at once could share.
#include "core/lead_byte.h"
#include "core/win32.h"

bool IsLeadByte(uint32_t codePage, unsigned char byte) {
  return IsDBCSLeadByteEx(codePage, byte) != FALSE;
}
