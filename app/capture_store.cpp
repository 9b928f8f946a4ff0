// The capture store's logic: memory first, then the spill file, and the cut when neither takes
// more. The file's calls are the platform's (capture_store_win32.cpp, capture_store_native.cpp).
#include "app/capture_store.h"

#include <algorithm>
#include <cstring>
#include <new>

TCaptureStoreRec NewCaptureStore(uint64_t limit, uint64_t memoryBudget,
                                 const TSpillFileOpsRec* ops) {
  TCaptureStoreRec store;
  store.Limit = limit;
  store.MemoryBudget = memoryBudget;
  store.Ops = ops;
  return store;
}

namespace {

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace

uint64_t GrownCapacity(uint64_t capacity, uint64_t wanted, uint64_t limit) {
  uint64_t target = SaturatingAdd(capacity, std::max(wanted, CaptureGrowthStep));
  target = std::max(target, SaturatingAdd(capacity, capacity));
  return std::max(capacity, std::min(target, limit));
}

bool ReserveMemory(std::string& memory, size_t capacity) {
  if (capacity <= memory.capacity()) return true;
  // A new block of exactly this size: the string's own reserve rounds a growth below doubling up
  // to doubling, the very size that may have been refused.
  try {
    std::string grown;
    grown.reserve(capacity);
    grown.append(memory);
    memory.swap(grown);
  } catch (const std::bad_alloc&) {
    return false;  // the string is as it was
  }
  return true;
}

bool GrowCaptureMemory(TCaptureStoreRec& store, uint64_t wanted, uint64_t ceiling) {
  uint64_t capacity = store.Memory.capacity();
  uint64_t target = GrownCapacity(capacity, wanted, ceiling);
  uint64_t least = std::min(target, SaturatingAdd(capacity, std::max(wanted, CaptureGrowthStep)));
  // Doubling keeps the copying linear, but the block twice the size may not be there (a 32-bit
  // process finds no free stretch of 1 GiB beside one of 512 MiB): smaller growths are tried
  // before memory counts as refused, so that it takes output as long as it lasts.
  for (;;) {
    if (target <= store.Memory.max_size() &&
        store.Reserve(store.Memory, static_cast<size_t>(target))) {
      return true;
    }
    if (target <= least) return false;
    target = std::max(least, capacity + (target - capacity) / 2);
  }
}

uint64_t CapturedSize(const TCaptureStoreRec& store) {
  return store.Memory.size() + store.SpillBytes;
}

namespace {

void Drop(TCaptureStoreRec& store, TCaptureCut cut, uint64_t count) {
  if (store.Cut == TCaptureCut::None) store.Cut = cut;
  store.Discarded += count;
}

// Makes the spill file; false, with SpillRefused set, when it cannot be made.
bool OpenSpill(TCaptureStoreRec& store) {
  uint32_t error = 0;
  void* file = store.Ops->Create(&store.SpillPath, &error);
  if (file == nullptr) {
    store.SpillRefused = true;
    store.SpillError = error;
    store.SpillPath.clear();
    return false;
  }
  store.Spill = std::unique_ptr<void, TSpillFileCloser>(file, TSpillFileCloser{store.Ops});
  return true;
}

// Appends what fits in memory, below `ceiling`, growing it as needed: the count taken. Fewer than
// fit when memory is refused.
size_t AppendToMemory(TCaptureStoreRec& store, std::string_view bytes, uint64_t ceiling) {
  std::string& kept = store.Memory;
  uint64_t room = ceiling > kept.size() ? ceiling - kept.size() : 0;
  size_t take = static_cast<size_t>(std::min<uint64_t>(bytes.size(), room));
  if (take > kept.capacity() - kept.size() && !GrowCaptureMemory(store, take, ceiling)) {
    take = kept.capacity() - kept.size();
  }
  kept.append(bytes.data(), take);
  return take;
}

}  // namespace

void AppendCaptured(TCaptureStoreRec& store, std::string_view bytes) {
  if (store.Cut != TCaptureCut::None) {
    store.Discarded += bytes.size();
    return;
  }
  uint64_t room = store.Limit - std::min(store.Limit, CapturedSize(store));
  if (bytes.size() > room) {
    Drop(store, TCaptureCut::Limit, bytes.size() - room);
    bytes = bytes.substr(0, static_cast<size_t>(room));
  }
  if (bytes.empty()) return;
  // Memory is written only while there is no file, so that the file always follows it.
  if (!store.Spill) {
    uint64_t ceiling = store.SpillRefused ? store.Limit : store.MemoryBudget;
    bytes.remove_prefix(AppendToMemory(store, bytes, ceiling));
    if (bytes.empty()) return;
    if (store.SpillRefused || !OpenSpill(store)) {
      // Without a file, memory takes what it still can: all of it when the budget was the stop.
      bytes.remove_prefix(AppendToMemory(store, bytes, store.Limit));
      if (!bytes.empty()) Drop(store, TCaptureCut::Memory, bytes.size());
      return;
    }
  }
  uint32_t error = 0;
  if (!store.Ops->Append(store.Spill.get(), store.SpillBytes, bytes.data(), bytes.size(), &error)) {
    store.SpillError = error;
    Drop(store, TCaptureCut::Disk, bytes.size());
    return;
  }
  store.SpillBytes += bytes.size();
}

bool ReadCaptured(const TCaptureStoreRec& store, uint64_t offset, char* bytes, size_t count,
                  uint32_t* error) {
  uint64_t inMemory = store.Memory.size();
  if (offset < inMemory) {
    size_t take = static_cast<size_t>(std::min<uint64_t>(count, inMemory - offset));
    std::memcpy(bytes, store.Memory.data() + offset, take);
    bytes += take;
    count -= take;
    offset += take;
  }
  if (count == 0) return true;
  return store.Ops->Read(store.Spill.get(), offset - inMemory, bytes, count, error);
}

void ReleaseCapture(TCaptureStoreRec& store) {
  store.Memory = std::string();
  store.Spill.reset();
  store.SpillBytes = 0;
}
