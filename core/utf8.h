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

/// A line read in pieces, as far as it has been read: what FirstLineOf tells of a whole line,
/// for a line too long to hold at once.
struct TLineScanRec {
  /// No byte so far breaks UTF-8 (a sequence still open at the piece's end does not yet).
  bool Valid = true;
  bool NonAscii = false;
  /// The line's LF has been read.
  bool Ended = false;
};

/// Reads the next piece of a line into the scan: the count of the piece's bytes that belong to
/// the line (up to and including its LF). A sequence left open by the piece's end is not counted
/// unless atEnd says the text ends there: the next piece must begin with it. A line read this
/// way, in pieces of any size, has FirstLineOf's length and is UTF-8 when Valid && NonAscii.
size_t ScanLinePiece(TLineScanRec& scan, std::string_view piece, bool atEnd);

/// The length of the longest start of the bytes that ends no UTF-8 sequence short: the bytes
/// without the start of a sequence that their end cuts (at most 3 bytes).
size_t CompleteUtf8Length(std::string_view bytes);

#endif  // CHRONEX_CORE_UTF8_H_
