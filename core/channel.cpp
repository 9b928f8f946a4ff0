// The channels' buffering and hand-over decisions; the hand-over itself is the platform's.
#include "core/channel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/character_tail.h"
#include "core/codepage.h"
#include "core/unhandled_error.h"
#include "core/utf8.h"

TChannelRec OutChannel;
TChannelRec InfoChannel;

namespace {

char* BufferOf(TChannelRec& channel) {
  return channel.Large.empty() ? channel.Buffer : channel.Large.data();
}

size_t CapacityOf(const TChannelRec& channel) {
  return channel.Large.empty() ? ChannelBufferSize : channel.Large.size();
}

// The caller's code address is what the unhandled-error report names; noinline keeps the
// return address that of the write operation's caller chain, not of an inlined copy. The last
// `kept` bytes held stay in the buffer, moved to its start, for the next hand-over.
[[gnu::noinline]] void HandOverHeld(TChannelRec& channel, size_t kept = 0) {
  uintptr_t address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  THandOverFunction handOver = channel.HandOver ? channel.HandOver : HandOverToHandle;
  uint32_t systemError = 0;
  size_t count = channel.Held - kept;
  if (channel.Failure.Failed) {
    channel.Held = 0;  // the handle has failed before: nothing more reaches it
    return;
  }
  char* buffer = BufferOf(channel);
  channel.Held = 0;  // empty afterwards, whatever the outcome, but for the bytes kept
  if (!handOver(channel.Handle, buffer, count, &systemError)) {
    if (!channel.HoldFailure) RaiseIoError(address, IoErrorWriteFailed, channel.Name, systemError);
    channel.Failure = TChannelFailureRec{true, address, systemError};
    return;
  }
  std::memmove(buffer, buffer + count, kept);
  channel.Held = kept;
}

// The bytes of a full buffer that stay for the next hand-over: with large hand-overs, what follows
// the cut (ConsoleHandOverCut); on a console, the beginning of a character the buffer does not
// finish (at most 3 bytes); elsewhere none, so that files and pipes get the same 256-byte pieces
// whatever their bytes are. The buffer begins with a character: it was empty at the line's start,
// and it begins with what was kept at every later hand-over.
size_t KeptAtFullBuffer(TChannelRec& channel) {
  uint32_t codePage = ResolveCodePage(channel.CodePage);
  if (!channel.Large.empty()) {
    return channel.Held - ConsoleHandOverCut(channel.Large.data(), channel.Held, codePage);
  }
  if (!channel.Console) return 0;
  return IncompleteCharacterTail(channel.Buffer, channel.Held, codePage);
}

void Append(TChannelRec& channel, const char* bytes, size_t n) {
  size_t capacity = CapacityOf(channel);
  size_t room = capacity - channel.Held;
  while (n > room) {
    std::memcpy(BufferOf(channel) + channel.Held, bytes, room);
    channel.Held = capacity;
    bytes += room;
    n -= room;
    HandOverHeld(channel, KeptAtFullBuffer(channel));
    room = capacity - channel.Held;
  }
  std::memcpy(BufferOf(channel) + channel.Held, bytes, n);
  channel.Held += n;
}

}  // namespace

void BindChannel(TChannelRec& channel, void* handle, uint32_t codePage, const char* name) {
  channel.Handle = handle;
  channel.CodePage = codePage;
  channel.Held = 0;
  channel.Large = std::string();
  channel.FlushAtLineEnd = true;
  channel.Console = HandleIsConsole(handle);
  channel.Name = name;
  channel.HoldFailure = false;
  channel.Failure = TChannelFailureRec{};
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

namespace {

// How much of a text read in pieces is held at once, and the least that a look at it gives
// (unless the text ends sooner): more than a character's longest form, so that a piece never
// holds only the start of a character.
constexpr size_t SourcePieceSize = 65536;
constexpr size_t SourceLeastView = 8;

// The piece of a text source in hand.
struct TSourceWindowRec {
  const TTextSourceRec* Source = nullptr;
  std::string Bytes;
  uint64_t Start = 0;
};

// The bytes of the source from `offset` on, as many as the piece in hand holds, and at least
// SourceLeastView of them unless the text ends sooner: another piece is read when the one in
// hand holds fewer. Empty when the read failed.
std::string_view ViewFrom(TSourceWindowRec& window, uint64_t offset) {
  const TTextSourceRec& source = *window.Source;
  uint64_t end = window.Start + window.Bytes.size();
  if (offset >= window.Start && offset < end &&
      (end - offset >= SourceLeastView || end == source.Length)) {
    return std::string_view(window.Bytes).substr(static_cast<size_t>(offset - window.Start));
  }
  window.Bytes.resize(
      static_cast<size_t>(std::min<uint64_t>(SourcePieceSize, source.Length - offset)));
  window.Start = offset;
  if (!source.Read(source.Context, offset, window.Bytes.data(), window.Bytes.size())) {
    window.Bytes.clear();
  }
  return window.Bytes;
}

// The length of the line that begins at `offset` (up to and including its LF), and whether it is
// UTF-8, read in pieces without holding it; length 0 when a read failed.
TLineRec ScanLineAt(TSourceWindowRec& window, uint64_t offset, uint64_t* length) {
  TLineScanRec scan;
  uint64_t end = offset;
  while (!scan.Ended && end < window.Source->Length) {
    std::string_view view = ViewFrom(window, end);
    if (view.empty()) {
      *length = 0;
      return TLineRec{};
    }
    end += ScanLinePiece(scan, view, end + view.size() == window.Source->Length);
  }
  *length = end - offset;
  return TLineRec{0, scan.Valid && scan.NonAscii};
}

}  // namespace

uint64_t WriteMixedSource(TChannelRec& channel, const TTextSourceRec& source) {
  uint32_t from = ResolveCodePage(source.CodePage);
  uint32_t to = ResolveCodePage(channel.CodePage);
  TSourceWindowRec window;
  window.Source = &source;
  uint64_t at = 0;
  if (from == to) {
    while (at < source.Length) {
      std::string_view view = ViewFrom(window, at);
      if (view.empty()) return at;
      Append(channel, view.data(), view.size());
      at += view.size();
    }
    return at;
  }
  // Line by line, the other lines come out as a whole conversion gives them: in the code pages
  // Windows allows as ANSI an LF is a character of its own or ends a broken one, so every line
  // begins a character. A long line is converted in pieces, each cut at a character's end.
  while (at < source.Length) {
    uint64_t length = 0;
    TLineRec line = ScanLineAt(window, at, &length);
    if (length == 0) return at;
    uint64_t end = at + length;
    uint32_t lineFrom = line.Utf8 ? CodePageUtf8 : from;
    bool asIs = line.Utf8 && to == CodePageUtf8;
    while (at < end) {
      std::string_view view = ViewFrom(window, at);
      if (view.empty()) return at;
      view = view.substr(0, static_cast<size_t>(std::min<uint64_t>(view.size(), end - at)));
      if (!asIs && at + view.size() < end) view = view.substr(0, CharacterCut(view, lineFrom));
      if (asIs) {
        Append(channel, view.data(), view.size());
      } else {
        std::string converted = ConvertCodePage(view, lineFrom, to);
        Append(channel, converted.data(), converted.size());
      }
      at += view.size();
    }
  }
  return at;
}

void WriteMixedText(TChannelRec& channel, const TText& text) {
  TTextSourceRec source;
  source.Length = text.Bytes.size();
  source.CodePage = text.CodePage;
  source.Context = &text.Bytes;
  source.Read = [](const void* context, uint64_t offset, char* bytes, size_t count) {
    static_cast<const std::string*>(context)->copy(bytes, count, static_cast<size_t>(offset));
    return true;
  };
  WriteMixedSource(channel, source);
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

void FlushChannel(TChannelRec& channel) {
  if (channel.Held > 0) HandOverHeld(channel);
}

size_t ConsoleHandOverCut(const char* bytes, size_t count, uint32_t codePage) {
  for (size_t at = count; at > 0; --at) {
    if (bytes[at - 1] == '\n') return at;
  }
  return count - IncompleteCharacterTail(bytes, count, codePage);
}

void BeginLargeHandOvers(TChannelRec& channel) {
  if (!channel.Console || !channel.Large.empty()) return;
  try {
    channel.Large.resize(ConsoleHandOverSize);
  } catch (const std::bad_alloc&) {
    return;  // the 256-byte hand-overs do as well, only slower
  }
  std::memcpy(channel.Large.data(), channel.Buffer, channel.Held);
}

void EndLargeHandOvers(TChannelRec& channel) {
  if (channel.Large.empty()) return;
  std::string held = std::move(channel.Large);
  channel.Large = std::string();
  size_t count = channel.Held;
  channel.Held = 0;
  Append(channel, held.data(), count);
}

void RaiseHeldFailure(TChannelRec& channel) {
  channel.HoldFailure = false;
  if (channel.Failure.Failed) {
    RaiseIoError(channel.Failure.CodeAddress, IoErrorWriteFailed, channel.Name,
                 channel.Failure.SystemError);
  }
}
