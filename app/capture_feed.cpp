// The capture store behind its lock.
#include "app/capture_feed.h"

#include <chrono>
#include <cstring>

namespace {

TFeedStateRec StateOf(const TCaptureFeedRec& feed) {
  uint64_t kept = CapturedSize(feed.Store);
  return TFeedStateRec{kept, kept + feed.Store.Discarded, feed.Ended};
}

}  // namespace

void FeedCaptured(TCaptureFeedRec& feed, std::string_view bytes) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(feed.Lock);
    AppendCaptured(feed.Store, bytes);
    wake = feed.ReaderWaits;
    feed.ReaderWaits = false;
  }
  if (wake) feed.Changed.notify_one();
}

void EndFeed(TCaptureFeedRec& feed) {
  {
    std::lock_guard<std::mutex> hold(feed.Lock);
    feed.Ended = true;
  }
  feed.Changed.notify_one();
}

TFeedStateRec FeedState(TCaptureFeedRec& feed) {
  std::lock_guard<std::mutex> hold(feed.Lock);
  return StateOf(feed);
}

TFeedStateRec WaitForFeed(TCaptureFeedRec& feed, uint64_t keptSeen, uint32_t milliseconds) {
  std::unique_lock<std::mutex> hold(feed.Lock);
  auto moved = [&] {
    bool done = feed.Ended || CapturedSize(feed.Store) > keptSeen;
    feed.ReaderWaits = !done;
    return done;
  };
  if (milliseconds == FeedWaitForever) {
    feed.Changed.wait(hold, moved);
  } else {
    feed.Changed.wait_for(hold, std::chrono::milliseconds(milliseconds), moved);
  }
  feed.ReaderWaits = false;
  return StateOf(feed);
}

bool WaitForFeedEnd(TCaptureFeedRec& feed, uint32_t milliseconds) {
  std::unique_lock<std::mutex> hold(feed.Lock);
  return feed.Changed.wait_for(hold, std::chrono::milliseconds(milliseconds),
                               [&] { return feed.Ended; });
}

bool ReadFed(TCaptureFeedRec& feed, uint64_t offset, char* bytes, size_t count, uint32_t* error) {
  const TSpillFileOpsRec* ops = nullptr;
  void* spill = nullptr;
  uint64_t inFile = 0;
  {
    // The memory part moves as it grows: what it holds is copied out under the lock.
    std::lock_guard<std::mutex> hold(feed.Lock);
    const TCaptureStoreRec& store = feed.Store;
    uint64_t inMemory = store.Memory.size();
    if (offset + count <= inMemory) return ReadCaptured(store, offset, bytes, count, error);
    size_t fromMemory = offset < inMemory ? static_cast<size_t>(inMemory - offset) : 0;
    std::memcpy(bytes, store.Memory.data() + offset, fromMemory);
    bytes += fromMemory;
    count -= fromMemory;
    inFile = offset + fromMemory - inMemory;
    ops = store.Ops;
    spill = store.Spill.get();
  }
  // Bytes in the spill file never move once written, and the file stays open until the reader is
  // done: they are read without the lock, so that the capture's appends never wait for this disk.
  return ops->Read(spill, inFile, bytes, count, error);
}
