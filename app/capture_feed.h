// The capture store shared by two threads while the command runs: the capture appends what it
// reads from the pipe, the output writer reads it back behind it. Every touch of the store is made
// under one lock, so that its growth (a larger memory block, the spill file made) never moves
// bytes under a reader; the reader copies out a piece at a time and holds the lock no longer, and
// reads the spill file's bytes, which never move, without it.
#ifndef CHRONEX_APP_CAPTURE_FEED_H_
#define CHRONEX_APP_CAPTURE_FEED_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "app/capture_store.h"

/// The store, its lock, and the signal that it has grown or that the capture is over.
struct TCaptureFeedRec {
  std::mutex Lock;
  std::condition_variable Changed;
  TCaptureStoreRec Store;
  /// No more bytes will come: the command has ended (or never started) and the pipe is drained.
  bool Ended = false;
  /// The reader waits for more bytes: the next append wakes it. Only then, so that the capture
  /// does not pay for a wake-up at every read while the reader is busy.
  bool ReaderWaits = false;
};

/// What the store holds at one moment.
struct TFeedStateRec {
  /// The bytes kept (CapturedSize): the ones that can be read back.
  uint64_t Kept = 0;
  /// The bytes read from the pipe, the dropped ones included (what the status line shows).
  uint64_t Read = 0;
  bool Ended = false;
};

/// The capture's side: appends the bytes read (AppendCaptured) and wakes a waiting reader.
void FeedCaptured(TCaptureFeedRec& feed, std::string_view bytes);

/// The capture's side: no more bytes will come.
void EndFeed(TCaptureFeedRec& feed);

/// The store's state now.
TFeedStateRec FeedState(TCaptureFeedRec& feed);

/// The reader's side: waits until more than `keptSeen` bytes are kept, or the feed has ended, or
/// `milliseconds` have passed (FeedWaitForever: no limit), and gives the state then.
constexpr uint32_t FeedWaitForever = 0xFFFFFFFF;
TFeedStateRec WaitForFeed(TCaptureFeedRec& feed, uint64_t keptSeen, uint32_t milliseconds);

/// The reader's side: waits up to `milliseconds` for the feed's end only; whether it has ended.
bool WaitForFeedEnd(TCaptureFeedRec& feed, uint32_t milliseconds);

/// The reader's side: ReadCaptured, the memory part under the lock and the spill file's part
/// without it, so that an append never waits for the disk the reader reads. The bytes must be
/// kept ones (below a Kept the reader has seen); the spill file must stay open until the reader
/// is done (ReleaseCapture after the writer has ended).
bool ReadFed(TCaptureFeedRec& feed, uint64_t offset, char* bytes, size_t count, uint32_t* error);

#endif  // CHRONEX_APP_CAPTURE_FEED_H_
