// The portable half of the output writer: what may be written now, and the writing of it.
#include "app/output_writer.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/codepage.h"
#include "core/text.h"

void WatchBytes(TLineWatchRec& watch, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    uint64_t after = watch.Scanned + i + 1;
    if (byte == '\n') {
      watch.Writable = after;
      watch.Plain = true;
    } else if (byte >= 0x80) {
      watch.Plain = false;
    } else if (watch.Plain) {
      watch.Writable = after;
    }
  }
  watch.Scanned += bytes.size();
}

namespace {

// What the store's read-back gives the channel: the bytes from Base on; a failed read's error.
struct TWriterReadingRec {
  TCaptureFeedRec* Feed = nullptr;
  const TChannelRec* Channel = nullptr;
  uint64_t Base = 0;
  uint32_t Error = 0;
};

bool ReadFromBase(const void* context, uint64_t offset, char* bytes, size_t count) {
  auto* reading = static_cast<TWriterReadingRec*>(const_cast<void*>(context));
  // A channel whose handle has failed takes nothing more: reading the rest would be for nothing.
  if (reading->Channel->Failure.Failed) return false;
  return ReadFed(*reading->Feed, reading->Base + offset, bytes, count, &reading->Error);
}

void StopAtFailedRead(TOutputWriterRec& writer, uint32_t error) {
  writer.Outcome = TCapturedWriteRec{false, writer.Written, error, false};
  writer.Stopped = true;
}

// The store's piece read at once, for the watch: as large as a piece the channel reads.
constexpr size_t WatchPieceSize = 65536;

}  // namespace

bool HoldsLinesBack(const TChannelRec& channel) {
  return channel.Console || ResolveCodePage(channel.CodePage) != ResolveCodePage(CodePageAnsi);
}

TOutputWriterRec NewOutputWriter(TCaptureFeedRec& feed, const TChannelRec& channel) {
  TOutputWriterRec writer;
  writer.Feed = &feed;
  writer.WholeLines = HoldsLinesBack(channel);
  return writer;
}

uint64_t WritableEnd(TOutputWriterRec& writer, const TFeedStateRec& state, uint64_t most) {
  if (writer.Stopped) return writer.Written;
  if (state.Ended) return state.Kept;
  if (!writer.WholeLines) return writer.Written + std::min(most, state.Kept - writer.Written);
  uint64_t until = writer.Watch.Scanned + std::min(most, state.Kept - writer.Watch.Scanned);
  std::string piece;
  while (writer.Watch.Scanned < until) {
    piece.resize(
        static_cast<size_t>(std::min<uint64_t>(WatchPieceSize, until - writer.Watch.Scanned)));
    uint32_t error = 0;
    if (!ReadFed(*writer.Feed, writer.Watch.Scanned, piece.data(), piece.size(), &error)) {
      // The store cannot be read back: all of it is let go, so that the writing stops where the
      // read fails, as it would after the command's end.
      return state.Kept;
    }
    WatchBytes(writer.Watch, piece);
  }
  return writer.Watch.Writable;
}

void WriteUpTo(TOutputWriterRec& writer, TChannelRec& channel, uint64_t end) {
  if (writer.Stopped || end <= writer.Written) return;
  TWriterReadingRec reading{writer.Feed, &channel, writer.Written, 0};
  TTextSourceRec source;
  source.Length = end - writer.Written;
  source.CodePage = CodePageAnsi;
  source.Read = ReadFromBase;
  source.Context = &reading;
  uint64_t written = 0;
  try {
    written = WriteMixedSource(channel, source);
  } catch (const std::bad_alloc&) {
    // A conversion's few hundred kilobytes refused, after a capture that took all memory there
    // was (no temporary file could be had): the report goes on without the rest.
    writer.Outcome = TCapturedWriteRec{false, 0, 0, true};
    writer.Stopped = true;
    return;
  }
  writer.Written += written;
  if (channel.Failure.Failed) {
    writer.Stopped = true;
    return;
  }
  if (written < source.Length) {
    StopAtFailedRead(writer, reading.Error);
    return;
  }
  char last = 0;
  uint32_t error = 0;
  if (ReadFed(*writer.Feed, writer.Written - 1, &last, 1, &error)) {
    writer.AtLineStart = last == '\n';
  }
  FlushChannel(channel);
  if (channel.Failure.Failed) writer.Stopped = true;
}
