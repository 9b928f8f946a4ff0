// The tail of a run of bytes that begins a character the run does not finish.
#include "core/character_tail.h"

#include "core/lead_byte.h"
#include "core/text.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes a UTF-8 sequence with this lead byte has; 0 for a byte that leads none (ASCII,
// continuation bytes, C0, C1, F5 and above).
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

size_t Utf8Tail(const unsigned char* bytes, size_t count) {
  // The lead byte is at most three bytes back; only continuation bytes may follow it.
  size_t continuations = 0;
  while (continuations < 3 && continuations < count &&
         IsContinuation(bytes[count - 1 - continuations])) {
    ++continuations;
  }
  if (continuations == count) return 0;
  size_t length = Utf8SequenceLength(bytes[count - 1 - continuations]);
  return length > continuations + 1 ? continuations + 1 : 0;
}

size_t DoubleByteTail(uint32_t codePage, const unsigned char* bytes, size_t count) {
  // A trail byte may look like a lead byte (0x81 to 0x9F in 932 are both), so only a reading from
  // a known start tells them apart.
  size_t at = 0;
  while (at < count) at += IsLeadByte(codePage, bytes[at]) ? 2 : 1;
  return at > count ? 1 : 0;
}

}  // namespace

size_t IncompleteCharacterTail(const char* bytes, size_t count, uint32_t codePage) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
  if (count == 0) return 0;
  if (codePage == CodePageUtf8) return Utf8Tail(data, count);
  return DoubleByteTail(codePage, data, count);
}
