// The channels' buffering and hand-over decisions; the hand-over itself is the platform's.
#include "core/channel.h"

#include <cstring>
#include <string>

#include "core/character_tail.h"
#include "core/codepage.h"
#include "core/unhandled_error.h"
#include "core/utf8.h"

TChannelRec OutChannel;
TChannelRec InfoChannel;

namespace {

// The caller's code address is what the unhandled-error report names; noinline keeps the
// return address that of the write operation's caller chain, not of an inlined copy. The last
// `kept` bytes held stay in the buffer, moved to its start, for the next hand-over.
[[gnu::noinline]] void HandOverHeld(TChannelRec& channel, size_t kept = 0) {
  uintptr_t address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  THandOverFunction handOver = channel.HandOver ? channel.HandOver : HandOverToHandle;
  uint32_t systemError = 0;
  size_t count = channel.Held - kept;
  char keptBytes[4];
  std::memcpy(keptBytes, channel.Buffer + count, kept);
  channel.Held = 0;  // empty afterwards, whatever the outcome, but for the bytes kept
  if (!handOver(channel.Handle, channel.Buffer, count, &systemError)) {
    RaiseIoError(address, IoErrorWriteFailed, channel.Name, systemError);
  }
  std::memcpy(channel.Buffer, keptBytes, kept);
  channel.Held = kept;
}

// The bytes of a full buffer that stay for the next hand-over: on a console, the beginning of a
// character the buffer does not finish (at most 3 bytes); elsewhere none, so that files and pipes
// get the same 256-byte pieces whatever their bytes are. The buffer begins with a character: it
// was empty at the line's start, and it begins with what was kept at every later hand-over.
size_t KeptAtFullBuffer(const TChannelRec& channel) {
  if (!channel.Console) return 0;
  return IncompleteCharacterTail(channel.Buffer, channel.Held, ResolveCodePage(channel.CodePage));
}

void Append(TChannelRec& channel, const char* bytes, size_t n) {
  size_t room = ChannelBufferSize - channel.Held;
  while (n > room) {
    std::memcpy(channel.Buffer + channel.Held, bytes, room);
    channel.Held = ChannelBufferSize;
    bytes += room;
    n -= room;
    HandOverHeld(channel, KeptAtFullBuffer(channel));
    room = ChannelBufferSize - channel.Held;
  }
  std::memcpy(channel.Buffer + channel.Held, bytes, n);
  channel.Held += n;
}

}  // namespace

void BindChannel(TChannelRec& channel, void* handle, uint32_t codePage, const char* name) {
  channel.Handle = handle;
  channel.CodePage = codePage;
  channel.Held = 0;
  channel.FlushAtLineEnd = true;
  channel.Console = HandleIsConsole(handle);
  channel.Name = name;
}

void WriteText(TChannelRec& channel, const TText& text) {
  if (text.Empty()) return;
  uint32_t from = ResolveCodePage(text.CodePage);
  uint32_t to = ResolveCodePage(channel.CodePage);
  if (from == to) {
    Append(channel, text.Bytes.data(), text.Bytes.size());
  } else {
    std::string converted = ConvertCodePage(text.Bytes, from, to);
    Append(channel, converted.data(), converted.size());
  }
}

void WriteMixedText(TChannelRec& channel, const TText& text) {
  uint32_t from = ResolveCodePage(text.CodePage);
  uint32_t to = ResolveCodePage(channel.CodePage);
  if (from == to) {
    Append(channel, text.Bytes.data(), text.Bytes.size());
    return;
  }
  // Line by line, the other lines come out as a whole conversion gives them: in the code pages
  // Windows allows as ANSI an LF is a character of its own or ends a broken one, so every line
  // begins a character.
  std::string_view rest = text.Bytes;
  while (!rest.empty()) {
    TLineRec line = FirstLineOf(rest);
    std::string_view bytes = rest.substr(0, line.Length);
    rest.remove_prefix(line.Length);
    if (line.Utf8 && to == CodePageUtf8) {
      Append(channel, bytes.data(), bytes.size());
    } else {
      std::string converted = ConvertCodePage(bytes, line.Utf8 ? CodePageUtf8 : from, to);
      Append(channel, converted.data(), converted.size());
    }
  }
}

void WriteLiteral(TChannelRec& channel, std::string_view literal) {
  Append(channel, literal.data(), literal.size());
}

void WriteChar(TChannelRec& channel, char c) { Append(channel, &c, 1); }

void WriteInteger(TChannelRec& channel, int32_t value) {
  std::string digits = std::to_string(value);
  Append(channel, digits.data(), digits.size());
}

void EndLine(TChannelRec& channel) {
  Append(channel, "\r\n", 2);
  if (channel.FlushAtLineEnd) HandOverHeld(channel);
}
