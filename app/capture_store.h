// The command's captured output, kept whatever its size in bounded memory: its first bytes in
// memory, up to a budget, the rest appended to a temporary file of the tool's own (the spill
// file), then read back in pieces for the report. The platform's file calls are reached through a
// small table, so that tests put stand-ins there; capture_store_win32.cpp and
// capture_store_native.cpp each give the build its real one.
#ifndef CHRONEX_APP_CAPTURE_STORE_H_
#define CHRONEX_APP_CAPTURE_STORE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/text.h"

/// The least amount by which the memory part grows.
constexpr uint64_t CaptureGrowthStep = 65536;

/// The most memory the output takes while a spill file can be had: the rest goes to the file.
constexpr uint64_t DefaultCaptureMemoryBudget = uint64_t{64} << 20;

/// No capture limit: every byte is kept, in memory or in the spill file, until the disk is full.
constexpr uint64_t DefaultCaptureLimit = UINT64_MAX;

/// The platform's spill file. Create makes a new, empty, private file that is gone once closed
/// (also when the process is killed), and gives its path (UTF-8) for messages; nullptr, with the
/// system's error code, when it cannot be made. Append writes all count bytes at offset (the
/// file's end); Read reads exactly count bytes at offset. Each gives false, with the system's
/// error code, on failure.
struct TSpillFileOpsRec {
  void* (*Create)(std::string* path, uint32_t* error);
  bool (*Append)(void* file, uint64_t offset, const char* bytes, size_t count, uint32_t* error);
  bool (*Read)(void* file, uint64_t offset, char* bytes, size_t count, uint32_t* error);
  void (*Close)(void* file);
};

/// The build's real spill file: a temporary file on Windows, an unlinked one natively.
extern const TSpillFileOpsRec PlatformSpillFile;

/// Closes a spill file through its table.
struct TSpillFileCloser {
  const TSpillFileOpsRec* Ops = nullptr;
  void operator()(void* file) const { Ops->Close(file); }
};

/// Makes the memory part's capacity at least `capacity`: true, or false with the memory unchanged
/// when memory is refused. The store's one allocation, reached through the store so that tests
/// refuse the blocks they choose.
using TReserveMemoryFunction = bool (*)(std::string& memory, size_t capacity);

/// The real one: a new block of exactly `capacity` bytes, the bytes copied over, a refusal caught.
bool ReserveMemory(std::string& memory, size_t capacity);

/// Why the capture stopped keeping bytes.
enum class TCaptureCut {
  None,
  /// The capture limit was reached.
  Limit,
  /// Memory was refused and no spill file could be had.
  Memory,
  /// The spill file could not grow (the disk is full); SpillError says why.
  Disk,
};

/// The bytes captured from the command, in order: Memory, then SpillBytes bytes of the spill
/// file. Bytes after a cut are dropped and only counted. A value that moves but is not copied,
/// since it owns the file.
struct TCaptureStoreRec {
  std::string Memory;
  /// The most bytes kept in all.
  uint64_t Limit = DefaultCaptureLimit;
  /// The most bytes Memory holds while the spill file can be had.
  uint64_t MemoryBudget = DefaultCaptureMemoryBudget;
  const TSpillFileOpsRec* Ops = &PlatformSpillFile;
  TReserveMemoryFunction Reserve = ReserveMemory;
  std::unique_ptr<void, TSpillFileCloser> Spill;
  /// The spill file's path, for messages; empty until it is made.
  std::string SpillPath;
  uint64_t SpillBytes = 0;
  /// The spill file could not be made: Memory takes everything, up to what memory holds.
  bool SpillRefused = false;
  /// The system's error code of the failure to make the file or to make it grow.
  uint32_t SpillError = 0;
  TCaptureCut Cut = TCaptureCut::None;
  uint64_t Discarded = 0;
};

/// A store for a run: the limit and the memory budget given, the platform's file unless ops says
/// otherwise.
TCaptureStoreRec NewCaptureStore(uint64_t limit, uint64_t memoryBudget,
                                 const TSpillFileOpsRec* ops = &PlatformSpillFile);

/// The capacity to grow the memory part to when `wanted` more bytes do not fit: at least capacity
/// + wanted and capacity + CaptureGrowthStep, and at least twice the capacity, so that n bytes of
/// output cost O(n) copying in all; never above limit, and so equal to capacity when the limit
/// leaves no room. Saturates instead of overflowing.
uint64_t GrownCapacity(uint64_t capacity, uint64_t wanted, uint64_t limit);

/// Grows the memory part's capacity to GrownCapacity for `wanted` more bytes, within `ceiling`;
/// when that is refused, to smaller sizes, halving the growth down to `wanted` (a growth step at
/// least). False, the store unchanged, when even that is refused, or is more than a string can
/// hold (more than a 32-bit process can reach).
bool GrowCaptureMemory(TCaptureStoreRec& store, uint64_t wanted, uint64_t ceiling);

/// Appends the bytes read: to memory up to the budget, then to the spill file, made at the first
/// byte that does not fit (or when memory is refused sooner). Without a file, memory takes
/// everything up to what it holds. Once a byte is dropped (the limit, memory or the disk run
/// out) every later one is dropped too, so that the capture is always the start of the output.
void AppendCaptured(TCaptureStoreRec& store, std::string_view bytes);

/// The count of bytes kept, in memory and in the file.
uint64_t CapturedSize(const TCaptureStoreRec& store);

/// Copies count kept bytes from offset (within CapturedSize) into bytes. False, with the system's
/// error code, when the spill file cannot be read.
bool ReadCaptured(const TCaptureStoreRec& store, uint64_t offset, char* bytes, size_t count,
                  uint32_t* error);

/// Frees the memory and closes the spill file, which goes with it.
void ReleaseCapture(TCaptureStoreRec& store);

#endif  // CHRONEX_APP_CAPTURE_STORE_H_
