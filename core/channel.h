// The core library's two output channels, OutChannel (standard output) and InfoChannel
// (standard error): a 256-byte buffer per channel, CR LF line ends, and one hand-over to the
// handle at every line end and every full buffer, whatever the handle is (console, file, pipe).
// A full buffer handed to a console keeps back a character it holds only the beginning of, so that
// the console never shows a character cut in two; a file or a pipe gets all 256 bytes.
// While the command's output is written, a console channel hands over in large calls instead
// (BeginLargeHandOvers): a console write costs far more per call than per byte.
// A hand-over that fails is I/O error 101, which ends the process with the unhandled-error
// report and exit code 217.
#ifndef CHRONEX_CORE_CHANNEL_H_
#define CHRONEX_CORE_CHANNEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"

constexpr size_t ChannelBufferSize = 256;

/// The most a large hand-over to a console holds (BeginLargeHandOvers). Under Wine 100,000 lines
/// of 39 bytes take 35 s to a console in a call each and under half a second in calls of 1,000
/// lines; the console of Windows 7 refuses a single write of about 64 KB or less (its heap holds
/// the write widened to UTF-16), so a call stays well below that.
constexpr size_t ConsoleHandOverSize = 16384;

/// Hands `count` bytes to a handle in one call. False when the hand-over failed, with the
/// system's error code in *systemError (0 for a short write that the system did not explain).
using THandOverFunction = bool (*)(void* handle, const char* bytes, size_t count,
                                   uint32_t* systemError);

/// A failed hand-over kept for later: where it was made and the system's error code.
struct TChannelFailureRec {
  bool Failed = false;
  uintptr_t CodeAddress = 0;
  uint32_t SystemError = 0;
};

struct TChannelRec {
  void* Handle = nullptr;
  /// The code page every text written to the channel is converted into, whatever the handle is:
  /// a console, a file, a pipe or a device alike. Read once at process start: the console's output
  /// code page when the process has a console (also when this handle is a file or a pipe), 0 (the
  /// ANSI code page) without one.
  uint32_t CodePage = 0;
  char Buffer[ChannelBufferSize] = {};
  size_t Held = 0;
  /// While large hand-overs are on (BeginLargeHandOvers): the buffer in use instead of Buffer,
  /// ConsoleHandOverSize bytes. Empty otherwise.
  std::string Large;
  bool FlushAtLineEnd = true;
  /// Whether the handle is a console (HandleIsConsole at binding): a full buffer handed to it
  /// keeps back the beginning of a character that the next bytes finish.
  bool Console = false;
  /// How bytes reach the handle: the platform's HandOverToHandle; tests put a recorder here.
  THandOverFunction HandOver = nullptr;
  /// Names the channel in the unhandled-error report.
  const char* Name = "";
  /// While set, a failed hand-over does not end the process: it is kept in Failure, and every
  /// later byte is dropped, until RaiseHeldFailure. Set while a thread of the program's own
  /// writes the channel and the process must not end under the others' feet.
  bool HoldFailure = false;
  TChannelFailureRec Failure;
};

extern TChannelRec OutChannel;
extern TChannelRec InfoChannel;

/// Binds a channel to a handle with an empty buffer, flushing at every line end; notes whether
/// the handle is a console.
void BindChannel(TChannelRec& channel, void* handle, uint32_t codePage, const char* name);

/// Appends the text, converted to the channel's code page when its tag names another one.
void WriteText(TChannelRec& channel, const TText& text);
/// Appends a text whose lines may be UTF-8 whatever its tag says: the command's captured output.
/// When the channel does not convert (its code page is the text's, or it has no console and the
/// text is ANSI), the bytes go out as they are, unexamined. When it converts, each line (up to and
/// including its LF) that is valid UTF-8 with a byte above 127 is converted from UTF-8, or goes
/// out unchanged on a UTF-8 channel; every other line is converted from the text's code page, as
/// WriteText would. A line at a time, so that no copy of the whole text is made.
void WriteMixedText(TChannelRec& channel, const TText& text);
/// A text too long to be held at once (the captured output may be gigabytes), read in pieces:
/// Length bytes in CodePage, which Read copies out `count` at a time from `offset`; false when
/// they cannot be read.
struct TTextSourceRec {
  uint64_t Length = 0;
  uint32_t CodePage = CodePageAnsi;
  bool (*Read)(const void* context, uint64_t offset, char* bytes, size_t count) = nullptr;
  const void* Context = nullptr;
};

/// WriteMixedText for a text read in pieces: the same bytes reach the handle, in the same
/// hand-overs, and neither the text nor one of its lines is ever held whole (a line is read twice:
/// once to classify it, once to write it, converted in pieces cut at a character's end). Returns
/// the count of the text's bytes written: Length, or where a read failed, after which nothing more
/// of the text is written.
uint64_t WriteMixedSource(TChannelRec& channel, const TTextSourceRec& source);
/// Appends the bytes unchanged: the program's own literals.
void WriteLiteral(TChannelRec& channel, std::string_view literal);
void WriteChar(TChannelRec& channel, char c);
/// Appends the number in decimal: digits, a leading "-" when negative.
void WriteInteger(TChannelRec& channel, int32_t value);
/// Appends CR LF and hands everything held to the handle.
void EndLine(TChannelRec& channel);
/// Hands everything held to the handle, without a line end: a line's beginning shown while its
/// end has not come yet. The caller sees to it that the bytes held end with a whole character.
void FlushChannel(TChannelRec& channel);
/// Where a full large buffer is cut for a hand-over to a console: after its last LF, so that a
/// hand-over ends with a line; in a line longer than the buffer, before a character the buffer
/// holds only the beginning of (IncompleteCharacterTail in the code page). The bytes must begin
/// with a character. The count of bytes handed over, never 0 for a buffer of more than 3 bytes.
size_t ConsoleHandOverCut(const char* bytes, size_t count, uint32_t codePage);

/// At a console, from now on the channel hands over in calls of up to ConsoleHandOverSize bytes,
/// each cut by ConsoleHandOverCut; a file or a pipe keeps its 256-byte hand-overs, and so does a
/// console when the memory for the larger buffer is refused. For the command's output, which may
/// be megabytes: the console's rules hold per call as before (a short count at a Unicode console
/// counts as written, a failed call fails the channel), and the bytes shown are the same.
void BeginLargeHandOvers(TChannelRec& channel);
/// Back to the 256-byte buffer. The bytes still held (where a read of the output failed midway)
/// go on through it, as they would have come.
void EndLargeHandOvers(TChannelRec& channel);

/// Ends holding failures: a failure kept meanwhile now ends the process with the unhandled-error
/// report (I/O error 101, exit code 217), as it would have when it happened.
void RaiseHeldFailure(TChannelRec& channel);

/// The platform's hand-over: one WriteFile call. A short write counts as written only on a
/// console whose output code page is a Unicode one (1200, 1201, 12000, 12001, 65000, 65001).
bool HandOverToHandle(void* handle, const char* bytes, size_t count, uint32_t* systemError);

/// Whether the handle is a console (GetConsoleMode succeeds on it). The native build has none.
bool HandleIsConsole(void* handle);

#endif  // CHRONEX_CORE_CHANNEL_H_
