// The capture store: memory up to its budget, then the spill file, the bytes read back in order
// across the two, and the cuts (limit, memory, disk). A small budget stands in for the 64 MiB;
// a stand-in file shows what the platform's cannot here: a refused file, a full disk, and
// offsets past 4 GiB; a stand-in allocation, memory that refuses large blocks.
#include "app/capture_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The stand-in spill file: its bytes in memory, or with Counting only their count (for sizes
// past what a test can hold), and the ways a real one fails.
struct TStandInFileRec {
  std::string Bytes;
  bool Counting = false;
  uint64_t Size = 0;
  bool Refuse = false;         // Create fails, as in a temporary folder that does not exist
  uint64_t Room = UINT64_MAX;  // a disk with this much room
  std::vector<uint64_t> AppendOffsets;
  std::vector<uint64_t> ReadOffsets;
  int Closed = 0;
} StandIn;

constexpr uint32_t PathNotFound = 3;
constexpr uint32_t DiskFull = 112;

void* StandInCreate(std::string* path, uint32_t* error) {
  if (StandIn.Refuse) {
    *error = PathNotFound;
    return nullptr;
  }
  *path = "T:\\temp\\chronex-0123456789abcdef.tmp";
  return &StandIn;
}

bool StandInAppend(void*, uint64_t offset, const char* bytes, size_t count, uint32_t* error) {
  StandIn.AppendOffsets.push_back(offset);
  if (offset != StandIn.Size || count > StandIn.Room - StandIn.Size) {
    *error = DiskFull;
    return false;
  }
  if (!StandIn.Counting) StandIn.Bytes.append(bytes, count);
  StandIn.Size += count;
  return true;
}

bool StandInRead(void*, uint64_t offset, char* bytes, size_t count, uint32_t*) {
  StandIn.ReadOffsets.push_back(offset);
  if (StandIn.Counting) {
    std::fill(bytes, bytes + count, 'z');
  } else {
    StandIn.Bytes.copy(bytes, count, static_cast<size_t>(offset));
  }
  return true;
}

void StandInClose(void*) { ++StandIn.Closed; }

const TSpillFileOpsRec StandInFile = {StandInCreate, StandInAppend, StandInRead, StandInClose};

class CaptureStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { StandIn = TStandInFileRec{}; }
};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
  return bytes;
}

// Appends the bytes as the runner does, in reads of `read` bytes.
void Feed(TCaptureStoreRec& store, const std::string& bytes, size_t read) {
  for (size_t at = 0; at < bytes.size(); at += read) {
    AppendCaptured(store, std::string_view(bytes).substr(at, read));
  }
}

// Every kept byte, read back in pieces of `piece` bytes, as the report reads them.
std::string ReadBack(const TCaptureStoreRec& store, size_t piece) {
  std::string bytes(static_cast<size_t>(CapturedSize(store)), '\0');
  uint32_t error = 0;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    size_t count = std::min(piece, bytes.size() - at);
    EXPECT_TRUE(ReadCaptured(store, at, bytes.data() + at, count, &error)) << "at " << at;
  }
  return bytes;
}

TEST(GrownCapacity, GrowsGeometricallyWithinTheLimit) {
  constexpr uint64_t Step = CaptureGrowthStep;
  constexpr uint64_t NoLimit = UINT64_MAX;
  struct Case {
    uint64_t capacity, wanted, limit, grown;
  } cases[] = {
      {0, 1, NoLimit, Step},                         // the first growth: one step
      {0, 3 * Step, NoLimit, 3 * Step},              // or what is wanted, when more
      {Step, 1, NoLimit, 2 * Step},                  // then doubling
      {40 * Step, Step, NoLimit, 80 * Step},         // doubling beats the step
      {40 * Step, 100 * Step, NoLimit, 140 * Step},  // what is wanted beats doubling
      {0, 1, 100, 100},                              // a limit below one step
      {40 * Step, Step, 50 * Step, 50 * Step},       // doubling cut to the limit
      {50 * Step, Step, 50 * Step, 50 * Step},       // at the limit: no growth
      {0, 1, 0, 0},                                  // a limit of 0: never any room
      {NoLimit / 2 + 1, 1, NoLimit, NoLimit},        // doubling saturates
      {NoLimit - 1, NoLimit, NoLimit, NoLimit},      // so does adding
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GrownCapacity(c.capacity, c.wanted, c.limit), c.grown)
        << "capacity " << c.capacity << ", wanted " << c.wanted << ", limit " << c.limit;
  }
}

TEST_F(CaptureStoreTest, MemoryUpToTheBudgetThenTheFileInOrder) {
  // The stand-in and the build's real file (an unlinked temporary file natively, a temporary
  // file with delete-on-close under Wine) alike.
  for (const TSpillFileOpsRec* ops : {&StandInFile, &PlatformSpillFile}) {
    struct Case {
      size_t size, read;
      bool spills;
    } cases[] = {
        {0, 333, false},      // no output: no file
        {999, 333, false},    // below the budget
        {1000, 1000, false},  // exactly the budget: still no file
        {1001, 1001, true},   // one byte past it, in the read that fills memory
        {10000, 333, true},   // reads that straddle the budget's end
        {10000, 4096, true},  // reads larger than the budget
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (ops == &StandInFile ? "stand-in" : "platform")
                                      << ", size " << c.size << ", reads of " << c.read);
      StandIn = TStandInFileRec{};
      TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, 1000, ops);
      std::string bytes = Pattern(c.size);
      Feed(store, bytes, c.read);
      EXPECT_EQ(store.Spill != nullptr, c.spills);
      EXPECT_EQ(store.Memory.size(), std::min<size_t>(c.size, 1000));
      EXPECT_EQ(store.SpillBytes, c.size - store.Memory.size());
      EXPECT_EQ(store.Cut, TCaptureCut::None);
      for (size_t piece : {1u, 7u, 256u, 65536u}) {
        EXPECT_TRUE(ReadBack(store, piece) == bytes) << "pieces of " << piece;
      }
      EXPECT_EQ(store.SpillPath.empty(), !c.spills);
      ReleaseCapture(store);
      EXPECT_EQ(store.Spill, nullptr);
      EXPECT_EQ(CapturedSize(store), 0u);
      if (ops == &StandInFile) {
        EXPECT_EQ(StandIn.Closed, c.spills ? 1 : 0);
      }
    }
  }
}

TEST_F(CaptureStoreTest, AFileThatCannotBeMadeLeavesEverythingInMemory) {
  StandIn.Refuse = true;
  TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, 1000, &StandInFile);
  std::string bytes = Pattern(10000);
  Feed(store, bytes, 333);
  EXPECT_TRUE(store.SpillRefused);
  EXPECT_EQ(store.SpillError, PathNotFound);
  EXPECT_EQ(store.Cut, TCaptureCut::None);
  EXPECT_TRUE(store.Memory == bytes);
  EXPECT_TRUE(ReadBack(store, 256) == bytes);
  EXPECT_TRUE(StandIn.AppendOffsets.empty());
}

TEST_F(CaptureStoreTest, AFullDiskCutsTheOutputThere) {
  StandIn.Room = 5000;
  TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, 1000, &StandInFile);
  std::string bytes = Pattern(10000);
  Feed(store, bytes, 333);
  // Memory takes 1000 bytes (the fourth read's first byte the last), the file the rest of that
  // read and 14 more (4994 bytes) before the one that does not fit; from there everything is
  // dropped, and the file is never written again.
  EXPECT_EQ(store.Cut, TCaptureCut::Disk);
  EXPECT_EQ(store.SpillError, DiskFull);
  EXPECT_EQ(CapturedSize(store), 5994u);
  EXPECT_EQ(store.Discarded, 10000u - 5994u);
  EXPECT_TRUE(ReadBack(store, 100) == bytes.substr(0, 5994));
  EXPECT_EQ(StandIn.AppendOffsets.size(), 16u);
}

TEST_F(CaptureStoreTest, TheLimitKeepsTheFirstBytesAndCountsTheRest) {
  struct Case {
    uint64_t limit;
    size_t size;
  } cases[] = {
      {100, 99},       // below the limit and the budget: everything
      {100, 100},      // exactly the limit: everything, nothing dropped
      {100, 101},      // one byte over
      {100, 100000},   // far over, in reads larger than the limit
      {0, 10},         // a limit of 0: nothing kept
      {4096, 200000},  // a limit past the budget: the file holds the rest of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", size " << c.size);
    StandIn = TStandInFileRec{};
    TCaptureStoreRec store = NewCaptureStore(c.limit, 1000, &StandInFile);
    std::string bytes = Pattern(c.size);
    Feed(store, bytes, 65536);
    size_t kept = std::min<size_t>(c.size, c.limit);
    EXPECT_EQ(store.Discarded, c.size - kept);
    EXPECT_EQ(store.Cut, kept < c.size ? TCaptureCut::Limit : TCaptureCut::None);
    EXPECT_TRUE(ReadBack(store, 256) == bytes.substr(0, kept));
  }
}

TEST_F(CaptureStoreTest, CountsAndOffsetsPastFourGibibytes) {
  // 5 GiB and a few bytes, in reads of 1 MiB: the file's offsets and the sizes run past 32 bits.
  StandIn.Counting = true;
  constexpr uint64_t Budget = 1 << 20;
  constexpr uint64_t Total = (uint64_t{5} << 30) + 17;
  TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, Budget, &StandInFile);
  std::string read(1 << 20, 'z');
  for (uint64_t at = 0; at < Total; at += read.size()) {
    AppendCaptured(store,
                   std::string_view(read).substr(0, std::min<uint64_t>(read.size(), Total - at)));
  }
  EXPECT_EQ(CapturedSize(store), Total);
  EXPECT_EQ(store.SpillBytes, Total - Budget);
  EXPECT_EQ(StandIn.AppendOffsets.back(), Total - Budget - 17);
  char bytes[4];
  uint32_t error = 0;
  EXPECT_TRUE(ReadCaptured(store, Total - 4, bytes, 4, &error));
  EXPECT_EQ(StandIn.ReadOffsets.back(), Total - Budget - 4);
}

TEST_F(CaptureStoreTest, RefusedGrowthLeavesTheMemoryAsItWas) {
  // A capacity beyond what a string can hold is refused the way memory is.
  TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, 1000, &StandInFile);
  AppendCaptured(store, "first");
  size_t capacity = store.Memory.capacity();
  EXPECT_FALSE(GrowCaptureMemory(store, UINT64_MAX / 4, UINT64_MAX));
  EXPECT_EQ(store.Memory.capacity(), capacity);
  EXPECT_EQ(store.Memory, "first");
}

// Memory that refuses every block larger than this, as a 32-bit process's address space does.
size_t LargestBlock = SIZE_MAX;

bool ReserveUpToLargestBlock(std::string& memory, size_t capacity) {
  return capacity <= LargestBlock && ReserveMemory(memory, capacity);
}

TEST_F(CaptureStoreTest, WithoutAFileMemoryGrowsBySmallerStepsWhenDoublingIsRefused) {
  // No file, memory refused above 400,000 bytes: the budget (1000), then 66,536, 133,072 and
  // 266,144 bytes; doubling to 532,288 is refused and 399,216 (half the growth) had; from there
  // 798,432 down to 464,752 (one growth step) are refused.
  StandIn.Refuse = true;
  LargestBlock = 400000;
  struct Case {
    size_t size, kept;
  } cases[] = {
      {390000, 390000},   // all of it, in a growth below the doubling
      {1000000, 399216},  // up to the largest growth had, then cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, 1000, &StandInFile);
    store.Reserve = ReserveUpToLargestBlock;
    std::string bytes = Pattern(c.size);
    Feed(store, bytes, 4000);
    EXPECT_EQ(CapturedSize(store), c.kept);
    EXPECT_EQ(store.Cut, c.kept < c.size ? TCaptureCut::Memory : TCaptureCut::None);
    EXPECT_EQ(store.Discarded, c.size - c.kept);
    EXPECT_TRUE(store.Memory == bytes.substr(0, c.kept));
    EXPECT_LE(store.Memory.capacity(), LargestBlock);  // no block above the largest asked for
  }
  LargestBlock = SIZE_MAX;
}

TEST_F(CaptureStoreTest, MemoryGrowsGeometrically) {
  TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, DefaultCaptureMemoryBudget);
  std::string bytes = Pattern(5 * 1000 * 1000 + 3);
  int growths = 0;
  size_t capacity = store.Memory.capacity();
  for (size_t at = 0; at < bytes.size(); at += 4000) {
    AppendCaptured(store, std::string_view(bytes).substr(at, 4000));
    if (store.Memory.capacity() != capacity) {
      ++growths;
      capacity = store.Memory.capacity();
    }
  }
  EXPECT_LE(growths, 8);  // 64 KiB doubled up to 8 MiB: geometric, not one growth per step
  EXPECT_TRUE(store.Memory == bytes);
}

TEST_F(CaptureStoreTest, LittleOutputCostsAtMostOneAllocation) {
  TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, DefaultCaptureMemoryBudget);
  size_t before = store.Memory.capacity();
  AppendCaptured(store, "hello\r\n");
  AppendCaptured(store, "and a second, longer line\r\n");
  AppendCaptured(store, std::string(1000, 'x'));
  EXPECT_LE(store.Memory.capacity(), std::max<size_t>(before, CaptureGrowthStep + before));
  EXPECT_EQ(store.Memory, "hello\r\nand a second, longer line\r\n" + std::string(1000, 'x'));
  EXPECT_EQ(store.Spill, nullptr);
}

}  // namespace
