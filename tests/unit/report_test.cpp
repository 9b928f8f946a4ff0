// The report's opening items and its captured output, byte for byte and line by line as they are
// handed over; the closing items are tested with the moments (moment_test.cpp).
#include "app/report.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/channel.h"
#include "core/codepage.h"
#include "core/program_info.h"
#include "tests/unit/regional_formats_fixture.h"

namespace {

std::vector<std::string> HandedOver;

TText Utf8Text(std::string bytes) { return TText{std::move(bytes), CodePageUtf8}; }

bool Record(void*, const char* bytes, size_t count, uint32_t*) {
  HandedOver.emplace_back(bytes, count);
  return true;
}

// A spill file in memory that fails every read from FailFrom on, as a file whose disk went away.
struct TStandInFileRec {
  std::string Bytes;
  uint64_t FailFrom = UINT64_MAX;
} StandIn;

constexpr uint32_t ReadFault = 23;

void* StandInCreate(std::string* path, uint32_t*) {
  *path = "T:\\temp\\chronex-0123456789abcdef.tmp";
  return &StandIn;
}

bool StandInAppend(void*, uint64_t, const char* bytes, size_t count, uint32_t*) {
  StandIn.Bytes.append(bytes, count);
  return true;
}

bool StandInRead(void*, uint64_t offset, char* bytes, size_t count, uint32_t* error) {
  if (offset + count > StandIn.FailFrom) {
    *error = ReadFault;
    return false;
  }
  StandIn.Bytes.copy(bytes, count, static_cast<size_t>(offset));
  return true;
}

void StandInClose(void*) {}

const TSpillFileOpsRec StandInFile = {StandInCreate, StandInAppend, StandInRead, StandInClose};

class ReportTest : public RegionalFormatsTest {
 protected:
  void SetUp() override {
    RegionalFormatsTest::SetUp();
    HandedOver.clear();
    StandIn = TStandInFileRec{};
    ProgramInfo = TFileVersionInfoRec{};
    ProgramInfo.ProgramDisplayName = AnsiText("CHRONEX");
    Bind(0);
  }
  void TearDown() override {
    OutChannel.HandOver = nullptr;
    ProgramInfo = TFileVersionInfoRec{};
    RegionalFormatsTest::TearDown();
  }
  // Standard output in this code page (0: the ANSI one, as without a console).
  void Bind(uint32_t codePage) {
    BindChannel(OutChannel, nullptr, codePage, "standard output");
    OutChannel.HandOver = Record;
    HandedOver.clear();
  }
  static std::string All() {
    std::string all;
    for (const std::string& piece : HandedOver) all += piece;
    return all;
  }
  // The output captured in a store of this memory budget (the rest in the stand-in file).
  static TCaptureStoreRec Captured(const std::string& bytes, uint64_t memoryBudget = 1 << 20) {
    TCaptureStoreRec store = NewCaptureStore(DefaultCaptureLimit, memoryBudget, &StandInFile);
    AppendCaptured(store, bytes);
    return store;
  }
};

TEST_F(ReportTest, OpeningItemsEachHandedOverAtItsLineEnd) {
  WriteReportOpening(Utf8Text("dir \\"), At(2024, 5, 24, 15, 2, 51, 123));
  EXPECT_EQ(HandedOver, (std::vector<std::string>{
                            "\r\n",
                            "CHRONEX :  Command Line :  dir \\\r\n",
                            "CHRONEX :    Start Line :  Fri 05/24/2024 at 15:02:51.123\r\n\r\n",
                        }));

  // The empty command: the line ends with the two blanks after the colon.
  Bind(0);
  WriteReportOpening(Utf8Text(""), At(2024, 5, 24, 15, 2, 51, 123));
  EXPECT_EQ(HandedOver[1], "CHRONEX :  Command Line :  \r\n");
}

TEST_F(ReportTest, TheCommandLineShowsInTheOutputsCodePage) {
  const TText typed = Utf8Text("del \"caf\xC3\xA9 \xE2\x98\x83.txt\"");
  WriteReportOpening(typed, At(2024, 5, 24, 15, 2, 51, 123));
  EXPECT_EQ(HandedOver[1], "CHRONEX :  Command Line :  del \"caf\xE9 ?.txt\"\r\n");  // 1252
  Bind(CodePageUtf8);
  WriteReportOpening(typed, At(2024, 5, 24, 15, 2, 51, 123));
  EXPECT_EQ(HandedOver[1], "CHRONEX :  Command Line :  " + typed.Bytes + "\r\n");
}

TEST_F(ReportTest, CapturedOutputThenOneLineEnd) {
  struct Case {
    const char* what;
    std::string captured;
    uint64_t memoryBudget;
    std::string written;
  } cases[] = {
      {"nothing written: an empty line", "", 1 << 20, "\r\n"},
      {"no line end at the end: one is added", "a\r\nb", 1 << 20, "a\r\nb\r\n"},
      {"a line end at the end: an empty line follows", "a\r\n", 1 << 20, "a\r\n\r\n"},
      {"LF alone, CR alone and NUL pass as written", std::string("a\nb\rc\0d", 7), 1 << 20,
       std::string("a\nb\rc\0d\r\n", 9)},
      {"memory, then the temporary file, in order", "0123456789abcdef", 4, "0123456789abcdef\r\n"},
  };
  for (const Case& c : cases) {
    Bind(0);
    StandIn = TStandInFileRec{};
    TCaptureStoreRec store = Captured(c.captured, c.memoryBudget);
    TCapturedWriteRec shown = WriteCapturedOutput(store);
    EXPECT_EQ(All(), c.written) << c.what;
    EXPECT_TRUE(shown.Whole) << c.what;
    EXPECT_EQ(shown.Written, c.captured.size()) << c.what;
  }
}

TEST_F(ReportTest, AtAConsoleOfAnotherCodePageEachLineIsReadAsUtf8OrAnsi) {
  Bind(CodePageUtf8);
  TCaptureStoreRec store = Captured("caf\xE9\r\ncaf\xC3\xA9\r\n");
  WriteCapturedOutput(store);
  EXPECT_EQ(All(), "caf\xC3\xA9\r\ncaf\xC3\xA9\r\n\r\n");
}

TEST_F(ReportTest, AFailedReadBackEndsTheOutputWithALineEndAndSaysWhere) {
  // 64 KiB are read at a time: the first piece comes back, the second fails.
  std::string bytes(100000, 'x');
  StandIn.FailFrom = 70000;
  TCaptureStoreRec store = Captured(bytes, 16);
  TCapturedWriteRec shown = WriteCapturedOutput(store);
  EXPECT_FALSE(shown.Whole);
  EXPECT_FALSE(shown.MemoryRefused);
  EXPECT_EQ(shown.Written, 65536u);
  EXPECT_EQ(shown.ReadError, ReadFault);
  EXPECT_EQ(All(), std::string(65536, 'x') + "\r\n");
}

}  // namespace
