// Finding and classifying the lines of a text that may mix UTF-8 with another code page.
#include "core/utf8.h"

namespace {

// The rest of a line that is not UTF-8: up to its LF, or the end. `from` is where the invalid
// sequence starts; an LF never lies inside a valid sequence, so the search may begin there.
TLineRec NotUtf8(std::string_view bytes, size_t from) {
  size_t lf = bytes.find('\n', from);
  return TLineRec{lf == std::string_view::npos ? bytes.size() : lf + 1, false};
}

}  // namespace

TLineRec FirstLineOf(std::string_view bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  bool nonAscii = false;
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      if (c == '\n') return TLineRec{i, nonAscii};
      continue;
    }
    // The well-formed sequences: the lead byte fixes how many bytes follow and the range of the
    // first of them, which shuts out overlong forms (E0, F0), surrogates (ED) and values above
    // U+10FFFF (F4); C0, C1 and F5..FF never lead.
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
      return NotUtf8(bytes, i);
    }
    if (n - i - 1 < extra) return NotUtf8(bytes, i);  // cut short by the end of the text
    if (p[i + 1] < low || p[i + 1] > highest) return NotUtf8(bytes, i);
    for (size_t k = 2; k <= extra; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return NotUtf8(bytes, i);
    }
    nonAscii = true;
    i += extra + 1;
  }
  return TLineRec{n, nonAscii};
}
