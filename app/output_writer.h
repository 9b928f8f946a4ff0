// The output writer: while the command runs, what the capture has stored goes on to standard
// output behind it, so that the report's item 4 shows as it comes, and the capture itself never
// waits for a write. This header holds the portable half (what may be written now, and the
// writing of it through the channel) and declares the Windows half, output_writer_win32.cpp: the
// writer's thread, its waits, and the status line it keeps below the output.
#ifndef CHRONEX_APP_OUTPUT_WRITER_H_
#define CHRONEX_APP_OUTPUT_WRITER_H_

#include <cstdint>
#include <string_view>

#include "app/capture_feed.h"
#include "app/report.h"
#include "core/channel.h"

/// Where a writer that holds lines back may write up to: a line is converted, or classified, as a
/// whole, so it goes once its line end has come; before that only its start as far as it is plain
/// ASCII (bytes below 128, which no conversion changes: a prompt, a progress line redrawn with a
/// carriage return). Built up a piece at a time, so no byte is looked at twice.
struct TLineWatchRec {
  /// The bytes looked at so far.
  uint64_t Scanned = 0;
  /// The end of the last whole line, or of the plain-ASCII start of the line after it.
  uint64_t Writable = 0;
  /// The line after the last line end is plain ASCII up to Scanned.
  bool Plain = true;
};

/// Looks at the next bytes (those from watch.Scanned on) and moves Writable on.
void WatchBytes(TLineWatchRec& watch, std::string_view bytes);

/// While the command runs, the writer looks at most this many new bytes at a time, and after a
/// write pauses WriterPause milliseconds: about 3 MB a second, more than a console shows or a
/// person reads in a log. Showing is work on the cores the command runs on, and under Wine a
/// console write passes the same server as the command's pipe; a command that writes faster loses
/// nothing (the writer catches up after the end), and its time keeps out the copying.
constexpr uint64_t WriterLookWhileRunning = 64 * 1024;
constexpr uint32_t WriterPause = 20;

/// The writer's progress through the store.
struct TOutputWriterRec {
  TCaptureFeedRec* Feed = nullptr;
  /// Hold lines back until whole (HoldsLinesBack); else the bytes go as they come.
  bool WholeLines = false;
  TLineWatchRec Watch;
  /// The store's bytes handed to the channel.
  uint64_t Written = 0;
  /// The last byte written ends a line, or nothing has been written: the cursor of a console is
  /// at a row's start.
  bool AtLineStart = true;
  /// How the writing went, as the report's item 4 tells it.
  TCapturedWriteRec Outcome;
  /// Nothing more is written: the store could not be read back, memory for a conversion was
  /// refused, or the channel's handle failed.
  bool Stopped = false;
};

/// Whether the writer holds lines back until whole on this channel: wherever the channel converts
/// the captured text (its code page is not the ANSI one, whatever its handle is), since a line is
/// converted as a whole and a piece cut anywhere else, converted on its own, would come out as
/// other bytes than one write of all of it after the end gives; and at a console whatever its
/// code page, since the screen shows each hand-over on its own and must never get a cut character.
/// Only a file or a pipe that gets the bytes unchanged takes them as they come.
bool HoldsLinesBack(const TChannelRec& channel);

/// A writer at the store's start, for this channel.
TOutputWriterRec NewOutputWriter(TCaptureFeedRec& feed, const TChannelRec& channel);

/// How far the writer may write now, given what the store holds, looking at no more than `most`
/// bytes past what it has looked at: all of that when it does not hold lines back; else up to
/// Watch.Writable (the new bytes are looked at first), or all of it when they cannot be read, so
/// that WriteUpTo stops where the read fails. Once the capture has ended, all of the store. A
/// stopped writer looks at nothing more: no further than it has written.
uint64_t WritableEnd(TOutputWriterRec& writer, const TFeedStateRec& state,
                     uint64_t most = UINT64_MAX);

/// Writes the store's bytes from writer.Written up to `end` through the channel, as the report
/// writes its item 4 (WriteMixedSource: converted line by line at a console, no character cut),
/// then hands over what the channel holds, so that it shows now. A failed hand-over is kept in
/// the channel (it holds failures while the writer runs) and stops the writer.
void WriteUpTo(TOutputWriterRec& writer, TChannelRec& channel, uint64_t end);

// The Windows half, in output_writer_win32.cpp: one writer for the process.

/// Starts the writer for the run, on a thread of its own: from now on it alone writes OutChannel
/// and the status line, until FinishOutputWriter. The feed must outlive it. At a console
/// OutChannel hands over in large calls meanwhile (BeginLargeHandOvers).
void StartOutputWriter(TCaptureFeedRec& feed);

/// After EndFeed: lets the writer take the status line off the screen and write the rest, waits
/// for it, and gives the channels back. How the writing went; a failed write meanwhile is held in
/// OutChannel for RaiseHeldFailure.
TCapturedWriteRec FinishOutputWriter();

#endif  // CHRONEX_APP_OUTPUT_WRITER_H_
