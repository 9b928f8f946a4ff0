// Where a run of bytes stops in the middle of a character: the trailing bytes that begin a
// character the run does not finish, in UTF-8 or in a double-byte code page (932, 936, 949, 950
// and the like). A console shows each write on its own, so a character handed to it in two writes
// shows as two wrong ones; the channels keep such a tail for the next write to a console.
// Portable: the lead-byte test, which needs the code page's table, is lead_byte.h's.
#ifndef CHRONEX_CORE_CHARACTER_TAIL_H_
#define CHRONEX_CORE_CHARACTER_TAIL_H_

#include <cstddef>
#include <cstdint>

/// How many bytes at the end of bytes[0, count) begin a character that they do not finish: in
/// UTF-8 (65001) a lead byte and the continuation bytes after it, fewer than it announces (at most
/// 3); in a double-byte code page a lead byte that ends the run, the run read from its first byte
/// (which must begin a character) one character after another (at most 1). 0 for a run that ends
/// with a whole character, for bytes that are not valid either way, and for any other code page.
size_t IncompleteCharacterTail(const char* bytes, size_t count, uint32_t codePage);

#endif  // CHRONEX_CORE_CHARACTER_TAIL_H_
