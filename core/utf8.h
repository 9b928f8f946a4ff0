// UTF-8 validity and encoding, and the lines of a text whose lines may be UTF-8 or in another code
// page, as the command's captured output is: most programs write UTF-8 into a pipe, older ones
// the ANSI or the OEM code page. Portable: nothing here calls Windows.
#ifndef CHRONEX_CORE_UTF8_H_
#define CHRONEX_CORE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

/// Whether the bytes are valid UTF-8 throughout: shortest forms only, no surrogates (ED A0..BF),
/// nothing above U+10FFFF, no sequence cut short by the end. An empty text is.
bool IsValidUtf8(std::string_view bytes);

/// The UTF-8 bytes of a code point (at most U+10FFFF; a surrogate is encoded as it is).
std::string EncodeUtf8(char32_t codePoint);

/// One line of a text: its length (up to and including its LF, or to the end of the text when
/// it has no LF), and whether it is UTF-8: valid UTF-8 holding at least one byte above 127. A line
/// of ASCII alone is not UTF-8 (it reads the same in every code page the channels write).
struct TLineRec {
  size_t Length = 0;
  bool Utf8 = false;
};

/// The first line of the bytes, found and classified in one pass. Valid UTF-8 is strict: shortest
/// forms only, no surrogates (ED A0..BF), nothing above U+10FFFF, no sequence cut short by the
/// LF or the end. An empty text gives a line of length 0.
TLineRec FirstLineOf(std::string_view bytes);

#endif  // CHRONEX_CORE_UTF8_H_
