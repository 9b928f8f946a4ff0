// Native stand-in for the Windows code-page calls, so that the portable code can be built and
// tested off Windows. It knows code page 1252 (the ANSI code page of the native build), the OEM
// code pages 437 and 850, UTF-8, and the double-byte code pages 932, 936, 949 and 950 by their
// shape alone: a lead byte and the byte after it make one character (a private-use one here, not
// the system's), so that a character cut in two converts as the system's would, into something
// else than the whole one. Any other pair of code pages passes the bytes through unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/lead_byte.h"
#include "core/utf8.h"

namespace {

// Code page 1252 at 0x80..0x9F; the five holes map to the C1 controls, as Windows does.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code pages 437 and 850 at 0x80..0xFF.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
const char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// The stand-in's characters of the double-byte code pages: a lone byte above 127 is PrivateByte
// plus the byte, a lead byte and its trail byte PrivatePair plus both (the same in each of them).
constexpr char32_t PrivateByte = 0xE000;
constexpr char32_t PrivatePair = 0xF0000;
constexpr char32_t Replacement = 0xFFFD;

bool IsDoubleByte(uint32_t codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// The table of a single-byte code page's bytes from 0x80 on, and its length (the bytes after it
// stand for the characters of the same number); nullptr for the others.
const char16_t* HighTable(uint32_t codePage, size_t* length) {
  *length = 128;
  if (codePage == 437) return kCp437High;
  if (codePage == 850) return kCp850High;
  if (codePage == 1252) {
    *length = 32;
    return kCp1252High;
  }
  return nullptr;
}

// The bytes of a table's characters, 0 for the characters it lacks; made once, by whichever
// thread converts first.
const std::string& ReverseTable(const char16_t* high) {
  struct TReversedRec {
    const char16_t* High;
    std::string Bytes;
  };
  static const std::vector<TReversedRec> reversed = [] {
    std::vector<TReversedRec> all;
    for (const char16_t* table : {kCp437High, kCp850High, kCp1252High}) {
      size_t tableLength = table == kCp1252High ? 32 : 128;
      all.push_back(TReversedRec{table, std::string(0x10000, '\0')});
      for (size_t k = 0; k < tableLength; ++k) {
        all.back().Bytes[table[k]] = static_cast<char>(0x80 + k);
      }
    }
    return all;
  }();
  for (const TReversedRec& table : reversed) {
    if (table.High == high) return table.Bytes;
  }
  return reversed.back().Bytes;
}

std::u32string Decode(std::string_view bytes, uint32_t from) {
  std::u32string out;
  size_t highLength = 0;
  const char16_t* high = HighTable(from, &highLength);
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (from == 65001 && c >= 0xC0) {
      int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      char32_t cp = c & (0x3F >> extra);
      for (int k = 0; k < extra && i + 1 < bytes.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[++i]) & 0x3F);
      }
      out.push_back(cp);
    } else if (IsDoubleByte(from) && c >= 0x80) {
      if (!IsLeadByte(from, c)) {
        out.push_back(PrivateByte + c);
      } else if (i + 1 < bytes.size()) {
        out.push_back(PrivatePair + (char32_t{c} << 8) + static_cast<unsigned char>(bytes[++i]));
      } else {
        out.push_back(Replacement);  // a lead byte without its trail byte
      }
    } else if (high != nullptr && c >= 0x80 && c < 0x80 + highLength) {
      out.push_back(high[c - 0x80]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Encode(const std::u32string& chars, uint32_t to) {
  std::string out;
  size_t highLength = 0;
  const char16_t* high = HighTable(to, &highLength);
  for (char32_t cp : chars) {
    if (to == 65001) {
      out += EncodeUtf8(cp);
      continue;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    std::string bytes = "?";
    if (IsDoubleByte(to)) {
      unsigned char lead = static_cast<unsigned char>((cp - PrivatePair) >> 8);
      if (cp >= PrivateByte + 0x80 && cp <= PrivateByte + 0xFF) {
        bytes = std::string(1, static_cast<char>(cp - PrivateByte));
      } else if (cp >= PrivatePair && cp < PrivatePair + 0x10000 && IsLeadByte(to, lead)) {
        bytes = {static_cast<char>(lead), static_cast<char>(cp & 0xFF)};
      }
    } else if (high != nullptr) {
      // 1252 keeps 0xA0..0xFF as they are; its table holds the rest.
      if (to == 1252 && cp >= 0xA0 && cp < 0x100) bytes = std::string(1, static_cast<char>(cp));
      if (cp < 0x10000) {
        char byte = ReverseTable(high)[cp];
        if (byte != 0) bytes = std::string(1, byte);
      }
    }
    out += bytes;
  }
  return out;
}

bool Known(uint32_t codePage) {
  size_t length = 0;
  return codePage == 65001 || IsDoubleByte(codePage) || HighTable(codePage, &length) != nullptr;
}

}  // namespace

std::string ConvertCodePage(std::string_view bytes, uint32_t from, uint32_t to) {
  if (from == to || !Known(from) || !Known(to)) return std::string(bytes);
  return Encode(Decode(bytes, from), to);
}

void UpperCaseAnsi(std::string& bytes) {
  // Code page 1252's letters: a-z, the accented letters from 0xE0 (but the division sign 0xF7),
  // and the four letters of 0x80..0x9F whose capitals also lie there.
  for (char& ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
      c = static_cast<unsigned char>(c - 0x20);
    } else if (c == 0x9A || c == 0x9C || c == 0x9E) {
      c = static_cast<unsigned char>(c - 0x10);
    } else if (c == 0xFF) {
      c = 0x9F;
    }
    ch = static_cast<char>(c);
  }
}
