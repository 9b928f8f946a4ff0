// The report's opening items, byte for byte and line by line as they are handed over; the
// closing items are tested with the moments (moment_test.cpp), the output between them with the
// output writer (output_writer_test.cpp).
#include "app/report.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/channel.h"
#include "core/program_info.h"
#include "tests/unit/regional_formats_fixture.h"

namespace {

std::vector<std::string> HandedOver;

TText Utf8Text(std::string bytes) { return TText{std::move(bytes), CodePageUtf8}; }

bool Record(void*, const char* bytes, size_t count, uint32_t*) {
  HandedOver.emplace_back(bytes, count);
  return true;
}

class ReportTest : public RegionalFormatsTest {
 protected:
  void SetUp() override {
    RegionalFormatsTest::SetUp();
    HandedOver.clear();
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

}  // namespace
