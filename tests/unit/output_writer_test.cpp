// The output writer's portable half: what may go to a console before a line has ended, the store
// written in steps giving the very bytes of one write after the end, a failed hand-over held and
// the writer stopped by it, a failed read-back; the store fed by one thread while another writes
// it (run under the sanitizers natively), also while the other waits for a slow spill file.
#include "app/output_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/capture_feed.h"
#include "core/codepage.h"

namespace {

std::vector<std::string> HandedOver;
bool FailHandOvers = false;

bool Record(void*, const char* bytes, size_t count, uint32_t* error) {
  if (FailHandOvers) {
    *error = 232;  // the pipe is being closed
    return false;
  }
  HandedOver.emplace_back(bytes, count);
  return true;
}

std::string AllHandedOver() {
  std::string all;
  for (const std::string& piece : HandedOver) all += piece;
  return all;
}

TEST(WatchBytes, AConsoleGetsWholeLinesAndThePlainStartOfTheNext) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;  // given one after another
    uint64_t writable;
  } cases[] = {
      {"nothing yet", {}, 0},
      {"a whole line", {"first\r\n"}, 7},
      {"a prompt without its line end", {"Password: "}, 10},
      {"a progress line redrawn", {"50%\r", "60%\r"}, 8},
      {"a character above 127 holds the rest of its line back", {"ok\ncaf\xC3", "\xA9 au lait"}, 6},
      {"until the line's end", {"ok\ncaf\xC3", "\xA9\r", "\n"}, 10},
      {"the next line starts plain again", {"caf\xE9\nab"}, 7},
      {"a double-byte lead byte stops the plain start", {"a\x82\x60"}, 1},
  };
  for (const Case& c : cases) {
    TLineWatchRec watch;
    for (const std::string& piece : c.pieces) WatchBytes(watch, piece);
    EXPECT_EQ(watch.Writable, c.writable) << c.what;
  }
}

class OutputWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HandedOver.clear();
    FailHandOvers = false;
    Ansi = AnsiCodePage;
    AnsiCodePage = 1252;
    captured.Store = NewCaptureStore(DefaultCaptureLimit, 64);  // a spill file from byte 65 on
    captured.Ended = false;
  }
  void TearDown() override { AnsiCodePage = Ansi; }

  // The channel as a console in this code page (0: a file or a pipe), failures held.
  void Bind(uint32_t codePage, bool console) {
    BindChannel(channel, nullptr, codePage, "test channel");
    channel.HandOver = Record;
    channel.Console = console;
    channel.HoldFailure = true;
    writer = TOutputWriterRec{};
    writer.Feed = &captured;
    writer.WholeLines = console;
  }

  // Feeds the bytes, then lets the writer write what may go: the bytes handed over by this step.
  std::string Step(std::string_view bytes, bool ended = false) {
    std::string before = AllHandedOver();
    FeedCaptured(captured, bytes);
    if (ended) EndFeed(captured);
    WriteUpTo(writer, channel, WritableEnd(writer, FeedState(captured)));
    return AllHandedOver().substr(before.size());
  }

  // What one write of all of it after the end gives.
  std::string WrittenAtOnce(const std::string& all, uint32_t codePage, bool console) {
    std::vector<std::string> kept = std::move(HandedOver);
    TChannelRec once;
    BindChannel(once, nullptr, codePage, "test channel");
    once.HandOver = Record;
    once.Console = console;
    HandedOver.clear();
    WriteMixedText(once, AnsiText(all));
    EndLine(once);
    std::string result = AllHandedOver();
    HandedOver = std::move(kept);
    return result;
  }

  uint32_t Ansi = 0;
  TCaptureFeedRec captured;
  TChannelRec channel;
  TOutputWriterRec writer;
};

TEST_F(OutputWriterTest, StepsShowWhatMayGoAndEndWithTheBytesOfOneWrite) {
  const std::vector<std::string> steps = {
      "first\r\n",
      "caf",
      "\xE9 au",
      " lait\r\n50%\r",
      "60%\r\n\xE2\x98",
      "\x83 snow\r\n",
      std::string(300, 'x') + "\xC3\xA9\n" + std::string(100, 'y'),
      "\xE9 end without a line end"};
  struct Case {
    const char* what;
    uint32_t codePage;
    bool console;
    std::vector<std::string> shown;  // what each step hands over, the last one after the end
  } cases[] = {
      {"a file: as the bytes come",
       0,
       false,
       {"first\r\n", "caf", "\xE9 au", " lait\r\n50%\r", "60%\r\n\xE2\x98", "\x83 snow\r\n",
        std::string(300, 'x') + "\xC3\xA9\n" + std::string(100, 'y'),
        "\xE9 end without a line end"}},
      {"a UTF-8 console: whole lines, converted; plain starts at once",
       CodePageUtf8,
       true,
       {"first\r\n", "caf", "", "\xC3\xA9 au lait\r\n50%\r", "60%\r\n", "\xE2\x98\x83 snow\r\n",
        std::string(300, 'x') + "\xC3\xA9\n" + std::string(100, 'y'),
        "\xC3\xA9 end without a line end"}},
  };
  for (const Case& c : cases) {
    SetUp();
    Bind(c.codePage, c.console);
    std::string all;
    for (size_t i = 0; i < steps.size(); ++i) {
      all += steps[i];
      EXPECT_EQ(Step(steps[i], i + 1 == steps.size()), c.shown[i]) << c.what << ", step " << i;
    }
    EndLine(channel);
    EXPECT_EQ(AllHandedOver(), WrittenAtOnce(all, c.codePage, c.console)) << c.what;
    EXPECT_TRUE(writer.Outcome.Whole);
    EXPECT_EQ(writer.Written, all.size());
    ReleaseCapture(captured.Store);
  }
}

TEST_F(OutputWriterTest, WhileTheCommandRunsAtMostALookAtATimeGoes) {
  // A file: `most` bytes past what was written. A console: `most` bytes past what was looked at,
  // so that a line longer than a look still goes once its end has been looked at.
  Bind(0, false);
  FeedCaptured(captured, "0123456789");
  EXPECT_EQ(WritableEnd(writer, FeedState(captured), 4), 4u);
  Bind(CodePageUtf8, true);
  FeedCaptured(captured, "\xE9\xE9\xE9\xE9\n");  // bytes 10 to 14
  std::vector<uint64_t> ends;
  for (int look = 0; look < 5; ++look) ends.push_back(WritableEnd(writer, FeedState(captured), 4));
  EXPECT_EQ(ends, (std::vector<uint64_t>{4, 8, 10, 15, 15}));
  EndFeed(captured);
  EXPECT_EQ(WritableEnd(writer, FeedState(captured), 4), 15u);  // the rest, after the end
}

TEST_F(OutputWriterTest, AStoppedWriterLooksAtNoNewBytes) {
  // Holding lines back, the writer looks at every new byte for a line end; once its channel has
  // failed, nothing it finds could go anywhere.
  Bind(CodePageUtf8, true);
  Step("first\r\n");
  FailHandOvers = true;
  Step("second\r\n");
  ASSERT_TRUE(writer.Stopped);
  uint64_t scanned = writer.Watch.Scanned;
  FeedCaptured(captured, std::string(100000, 'x') + "\n");
  EXPECT_EQ(WritableEnd(writer, FeedState(captured)), writer.Written);
  EXPECT_EQ(writer.Watch.Scanned, scanned);
}

TEST_F(OutputWriterTest, AFailedHandOverStopsTheWriterAndIsKeptForLater) {
  Bind(0, false);
  EXPECT_EQ(Step("first\r\n"), "first\r\n");
  FailHandOvers = true;
  Step("second\r\n");
  EXPECT_TRUE(writer.Stopped);
  EXPECT_TRUE(channel.Failure.Failed);
  EXPECT_EQ(channel.Failure.SystemError, 232u);
  FailHandOvers = false;
  EXPECT_EQ(Step("third\r\n", true), "");  // nothing more reaches the handle
  EndLine(channel);
  EXPECT_EQ(AllHandedOver(), "first\r\n");
}

// A spill file that cannot be read back: the writing stops where the read failed.
void* NoCreate(std::string* path, uint32_t*) {
  *path = "T:\\chronex-test.tmp";
  static int file;
  return &file;
}
bool Append(void*, uint64_t, const char*, size_t, uint32_t*) { return true; }
bool FailRead(void*, uint64_t, char*, size_t, uint32_t* error) {
  *error = 23;
  return false;
}
void Close(void*) {}
const TSpillFileOpsRec Unreadable = {NoCreate, Append, FailRead, Close};

TEST_F(OutputWriterTest, AStoreThatCannotBeReadBackStopsWhereTheReadFails) {
  for (bool console : {false, true}) {
    SetUp();
    captured.Store = NewCaptureStore(DefaultCaptureLimit, 64, &Unreadable);
    Bind(console ? CodePageUtf8 : 0, console);
    Step(std::string(60, 'a') + "\n");
    Step(std::string(100, 'b') + "\n", true);
    EXPECT_FALSE(writer.Outcome.Whole) << console;
    EXPECT_EQ(writer.Outcome.ReadError, 23u);
    EXPECT_EQ(AllHandedOver(), std::string(60, 'a') + "\n") << console;
    EXPECT_EQ(writer.Outcome.Written, 61u);
  }
}

// A spill file on a slow disk: a read waits until the test lets it go (or, so that a fault
// cannot hang the tests, ten seconds have passed). Its bytes lie in a block that never moves, so
// that the read and an append may run at once.
struct TSlowDiskRec {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Reading = false;
  bool LetGo = false;
  bool LetGoInTime = false;
  char Bytes[4096] = {};
};
TSlowDiskRec* SlowDisk = nullptr;

void* SlowCreate(std::string* path, uint32_t*) {
  *path = "slow disk";
  return SlowDisk;
}
bool SlowAppend(void*, uint64_t offset, const char* bytes, size_t count, uint32_t*) {
  std::memcpy(SlowDisk->Bytes + offset, bytes, count);
  return true;
}
bool SlowRead(void*, uint64_t offset, char* bytes, size_t count, uint32_t*) {
  std::unique_lock<std::mutex> hold(SlowDisk->Lock);
  SlowDisk->Reading = true;
  SlowDisk->Changed.notify_all();
  SlowDisk->LetGoInTime =
      SlowDisk->Changed.wait_for(hold, std::chrono::seconds(10), [] { return SlowDisk->LetGo; });
  std::memcpy(bytes, SlowDisk->Bytes + offset, count);
  return true;
}
const TSpillFileOpsRec SlowSpill = {SlowCreate, SlowAppend, SlowRead, Close};

TEST_F(OutputWriterTest, TheCaptureAppendsWhileTheWriterWaitsForTheDisk) {
  TSlowDiskRec disk;
  SlowDisk = &disk;
  captured.Store = NewCaptureStore(DefaultCaptureLimit, 64, &SlowSpill);
  std::string all;
  for (int i = 0; all.size() < 1000; ++i) all += std::to_string(i) + " ";
  FeedCaptured(captured, all);  // 64 bytes in memory, the rest in the spill file
  std::string read(100, '\0');
  bool readOk = false;
  std::thread reader([&] {
    uint32_t error = 0;
    readOk = ReadFed(captured, 40, read.data(), read.size(), &error);  // across both parts
  });
  {
    std::unique_lock<std::mutex> hold(disk.Lock);
    disk.Changed.wait(hold, [&] { return disk.Reading; });
  }
  // The read is on the disk now: an append must not wait for it.
  FeedCaptured(captured, "more");
  {
    std::lock_guard<std::mutex> hold(disk.Lock);
    disk.LetGo = true;
  }
  disk.Changed.notify_all();
  reader.join();
  EXPECT_TRUE(disk.LetGoInTime) << "the append waited for the read";
  EXPECT_TRUE(readOk);
  EXPECT_EQ(read, all.substr(40, 100));
  EXPECT_EQ(FeedState(captured).Kept, all.size() + 4);
  ReleaseCapture(captured.Store);
  SlowDisk = nullptr;
}

TEST_F(OutputWriterTest, OneThreadFeedsWhileAnotherWritesBehindIt) {
  // Past the memory budget into the spill file, the memory part growing (its block moving) and
  // the file made while the writer reads: every byte arrives once, in order.
  std::string all;
  for (int i = 0; all.size() < 1500000; ++i) {
    all += std::to_string(i) + (i % 7 == 0 ? " caf\xC3\xA9" : "") + (i % 5 == 0 ? "\r\n" : " ");
  }
  for (bool console : {false, true}) {
    HandedOver.clear();
    TCaptureFeedRec shared;
    shared.Store = NewCaptureStore(DefaultCaptureLimit, 1000000);
    Bind(console ? CodePageUtf8 : 0, console);
    writer.Feed = &shared;
    std::thread feeding([&] {
      for (size_t at = 0; at < all.size(); at += 997) {
        FeedCaptured(shared, std::string_view(all).substr(at, 997));
        // A pause now and then, so that the writer reads while the store still grows.
        if (at % (997 * 64) == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      EndFeed(shared);
    });
    uint64_t seen = 0;
    for (;;) {
      TFeedStateRec state = WaitForFeed(shared, seen, FeedWaitForever);
      seen = state.Kept;
      WriteUpTo(writer, channel, WritableEnd(writer, state));
      if (state.Ended) break;
    }
    feeding.join();
    EndLine(channel);
    EXPECT_TRUE(AllHandedOver() == WrittenAtOnce(all, console ? CodePageUtf8 : 0, console))
        << console;
    EXPECT_GT(shared.Store.SpillBytes, 0u);
  }
}

}  // namespace
