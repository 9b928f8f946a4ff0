// The code page state and rules shared by both builds.
#include "core/codepage.h"

#include "core/lead_byte.h"
#include "core/text.h"
#include "core/utf8.h"

uint32_t AnsiCodePage = 1252;
uint32_t OemCodePage = 437;

uint32_t ResolveCodePage(uint32_t tag) {
  if (tag == CodePageAnsi) return AnsiCodePage;
  if (tag == CodePageOem) return OemCodePage;
  return tag;
}

uint32_t MultiByteFlagsFor(uint32_t codePage) {
  constexpr uint32_t kPrecomposed = 1;  // MB_PRECOMPOSED
  switch (codePage) {
    case 42:
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
    case 65000:
    case 65001:
      return 0;
    default:
      return codePage >= 57002 && codePage <= 57011 ? 0 : kPrecomposed;
  }
}

size_t CharacterCut(std::string_view bytes, uint32_t codePage) {
  if (codePage == CodePageUtf8) return CompleteUtf8Length(bytes);
  switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
      break;
    default:
      return bytes.size();  // every other code page Windows allows as ANSI or OEM has one byte
  }
  // A trail byte may look like a lead byte: only a walk from the start tells them apart.
  size_t at = 0;
  while (at < bytes.size()) {
    size_t length = IsLeadByte(codePage, static_cast<unsigned char>(bytes[at])) ? 2 : 1;
    if (at + length > bytes.size()) break;
    at += length;
  }
  return at;
}
