// UTF-8: validity, encoding, and the lines of a text that may mix UTF-8 with another code page.
#include "core/utf8.h"

namespace {

// The length of the well-formed UTF-8 sequence at p[0] (n bytes left), 0 when there is none. The
// lead byte fixes how many bytes follow and the range of the first of them, which shuts out
// overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4); C0, C1 and F5..FF
// never lead.
size_t SequenceLength(const unsigned char* p, size_t n) {
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t extra = 0;
  unsigned char low = 0x80, highest = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
  } else if (c == 0xE0) {
    extra = 2;
    low = 0xA0;
  } else if (c == 0xED) {
    extra = 2;
    highest = 0x9F;
  } else if (c >= 0xE1 && c <= 0xEF) {
    extra = 2;
  } else if (c == 0xF0) {
    extra = 3;
    low = 0x90;
  } else if (c >= 0xF1 && c <= 0xF3) {
    extra = 3;
  } else if (c == 0xF4) {
    extra = 3;
    highest = 0x8F;
  } else {
    return 0;
  }
  if (n - 1 < extra) return 0;  // cut short by the end of the text
  if (p[1] < low || p[1] > highest) return 0;
  for (size_t k = 2; k <= extra; ++k) {
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  }
  return extra + 1;
}

// Whether p[0..n) is the start of a well-formed sequence cut short by the end of the bytes.
bool IsCutSequence(const unsigned char* p, size_t n) {
  unsigned char c = p[0];
  size_t extra = c >= 0xC2 && c <= 0xDF   ? 1
                 : c >= 0xE0 && c <= 0xEF ? 2
                 : c >= 0xF0 && c <= 0xF4 ? 3
                                          : 0;
  if (extra == 0 || n > extra) return false;
  // The sequence with its missing bytes filled in by the lowest continuation its lead allows.
  unsigned char whole[4] = {c, 0x80, 0x80, 0x80};
  for (size_t k = 1; k < n; ++k) whole[k] = p[k];
  if (n == 1 && c == 0xE0) whole[1] = 0xA0;
  if (n == 1 && c == 0xF0) whole[1] = 0x90;
  return SequenceLength(whole, extra + 1) == extra + 1;
}

const unsigned char* BytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const unsigned char* p = BytesOf(bytes);
  for (size_t i = 0, n = bytes.size(); i < n;) {
    size_t length = SequenceLength(p + i, n - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string EncodeUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

TLineRec FirstLineOf(std::string_view bytes) {
  const unsigned char* p = BytesOf(bytes);
  size_t n = bytes.size();
  bool nonAscii = false;
  for (size_t i = 0; i < n;) {
    size_t length = SequenceLength(p + i, n - i);
    if (length == 0) {
      // Not UTF-8: the rest of the line up to its LF, or the end. An LF never lies inside a
      // valid sequence, so the search may begin where the invalid one does.
      size_t lf = bytes.find('\n', i);
      return TLineRec{lf == std::string_view::npos ? n : lf + 1, false};
    }
    nonAscii = nonAscii || length > 1;
    i += length;
    if (p[i - 1] == '\n') return TLineRec{i, nonAscii};
  }
  return TLineRec{n, nonAscii};
}

size_t ScanLinePiece(TLineScanRec& scan, std::string_view piece, bool atEnd) {
  const unsigned char* p = BytesOf(piece);
  size_t n = piece.size();
  for (size_t i = 0; i < n;) {
    if (!scan.Valid) {
      size_t lf = piece.find('\n', i);
      if (lf == std::string_view::npos) return n;
      scan.Ended = true;
      return lf + 1;
    }
    size_t length = SequenceLength(p + i, n - i);
    if (length == 0) {
      if (!atEnd && IsCutSequence(p + i, n - i)) return i;  // the next piece completes it
      scan.Valid = false;
      continue;
    }
    scan.NonAscii = scan.NonAscii || length > 1;
    i += length;
    if (p[i - 1] == '\n') {
      scan.Ended = true;
      return i;
    }
  }
  return n;
}

size_t CompleteUtf8Length(std::string_view bytes) {
  const unsigned char* p = BytesOf(bytes);
  size_t n = bytes.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    if ((p[n - back] & 0xC0) != 0x80) {
      return IsCutSequence(p + n - back, back) ? n - back : n;
    }
  }
  return n;
}
