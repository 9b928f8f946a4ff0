// How a timed run ends: the exit code and the lines on standard error for every way a run can go,
// with a stand-in for the system's message texts.
#include "app/run_end.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TText StandInMessage(uint32_t errorCode) {
  return AnsiText("<text of " + std::to_string(errorCode) + ">");
}

// A temporary folder named beyond ASCII: the path is UTF-8 text.
constexpr const char* SpillPath = "T:\\caf\xC3\xA9\\chronex-0123456789abcdef.tmp";

// A run as the runner returns it, and how writing its output went.
struct TRunCaseRec {
  bool started = true;
  const char* interruptedBy = "";
  TCaptureCut cut = TCaptureCut::None;  // OutputCut is set with any cut
  bool whole = true;
  uint32_t readError = 0;
  bool memoryRefused = false;   // while the output was written
  bool runOutOfMemory = false;  // while the command ran
};

TRunEndRec Decide(const TRunCaseRec& c, bool endWithStatus = false, int32_t status = 0) {
  TRunResultRec run;
  run.CommandExitStatus = status;
  run.Started = c.started;
  if (!c.started) {
    run.FailedStep = AnsiText("CreateProcessW");
    run.ErrorCode = 2;
  }
  run.InterruptedBy = AnsiText(c.interruptedBy);
  run.OutputCut = c.cut != TCaptureCut::None;
  run.MemoryRefused = c.runOutOfMemory;
  run.BytesKept = run.OutputCut || run.MemoryRefused ? 4096 : 0;
  TCaptureStoreRec captured;
  captured.Cut = c.cut;
  captured.SpillPath = SpillPath;
  captured.SpillError = c.cut == TCaptureCut::Disk ? 112 : 0;
  TCapturedWriteRec shown;
  shown.Whole = c.whole;
  shown.Written = c.whole || c.memoryRefused ? 0 : 65536;
  shown.ReadError = c.readError;
  shown.MemoryRefused = c.memoryRefused;
  return DecideRunEnd(run, captured, shown, StandInMessage, endWithStatus);
}

// The lines as their parts, "|" between them; a UTF-8 part as <utf8 ...>, an ANSI one as it is.
const std::string NotStarted =
    "the command could not be started: CreateProcessW failed with error 2: |<text of 2>";
const std::string NoRoom =
    "the command's output was cut after 4096 bytes: there was no room to"
    " keep more";
const std::string DiskFull =
    std::string("the command's output was cut after 4096 bytes: the disk of the temporary file |") +
    "<utf8 " + SpillPath + ">| ran out of room: error 112: |<text of 112>";
const std::string ReadFailed =
    std::string("the command's output was cut after 65536 bytes: reading it back from the") +
    " temporary file |<utf8 " + SpillPath + ">| failed with error 23: |<text of 23>";
const std::string NoMemoryToConvert =
    "the command's output was cut while it was written: there was no memory left to convert it";
const std::string NoMemoryToGoOn =
    "the run was ended after 4096 bytes of output: there was no memory left to go on; the command"
    " and the processes it started were ended";
const std::string Interrupted =
    "the run was interrupted by Ctrl+C: the command and the processes it started were ended";

std::string Shown(const TComplaintRec& complaint) {
  std::string line;
  for (const TText& part : complaint.Parts) {
    if (!line.empty()) line += "|";
    if (part.CodePage == CodePageUtf8) {
      line += "<utf8 " + part.Bytes + ">";
    } else {
      EXPECT_EQ(part.CodePage, CodePageAnsi);
      line += part.Bytes;
    }
  }
  return line;
}

TEST(DecideRunEnd, ExitCodeAndLinesForEveryWayARunEnds) {
  struct Case {
    const char* what;
    TRunCaseRec run;
    int32_t exitCode;
    std::vector<std::string> lines;
  } cases[] = {
      {"a run, whatever the command's status", {}, 0, {}},
      {"the start failed", {false}, 1, {NotStarted}},
      {"a Ctrl+C as the start failed: no processes to end",
       {false, "Ctrl+C"},
       static_cast<int32_t>(0xC000013A),
       {NotStarted, "the run was interrupted by Ctrl+C"}},
      {"interrupted", {true, "Ctrl+C"}, -1073741510, {Interrupted}},
      {"interrupted outranks a cut; both are told",
       {true, "Ctrl+C", TCaptureCut::Limit},
       -1073741510,
       {NoRoom, Interrupted}},
      {"the capture limit", {true, "", TCaptureCut::Limit}, 2, {NoRoom}},
      {"memory, with no temporary file", {true, "", TCaptureCut::Memory}, 2, {NoRoom}},
      {"the temporary file's disk ran full", {true, "", TCaptureCut::Disk}, 2, {DiskFull}},
      {"the temporary file could not be read back", {true, "", {}, false, 23}, 2, {ReadFailed}},
      {"a failed read back outranks a full disk: it says where the report stops",
       {true, "", TCaptureCut::Disk, false, 23},
       2,
       {ReadFailed}},
      {"no memory to convert while writing",
       {true, "", {}, false, 0, true},
       2,
       {NoMemoryToConvert}},
      {"no memory while the command ran: the tree ended",
       {true, "", {}, true, 0, false, true},
       2,
       {NoMemoryToGoOn}},
      {"no memory while the command ran, and a Ctrl+C: both told",
       {true, "Ctrl+C", {}, true, 0, false, true},
       -1073741510,
       {NoMemoryToGoOn, Interrupted}},
  };
  for (const Case& c : cases) {
    TRunEndRec end = Decide(c.run);
    EXPECT_EQ(end.ExitCode, c.exitCode) << c.what;
    std::vector<std::string> lines;
    for (const TComplaintRec& complaint : end.Complaints) lines.push_back(Shown(complaint));
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

// CHRONEX_EXIT=status: the command's status where the run would end with 0; every failure of the
// tool's own keeps its code, whatever the command's status, so that a status of 1 or 2 is the
// only way the two can look alike.
TEST(DecideRunEnd, EndWithStatusKeepsTheToolsOwnFailures) {
  struct Case {
    const char* what;
    TRunCaseRec run;
    int32_t status;
    int32_t exitCode;
    bool toolFailed;
  } cases[] = {
      {"a run: the command's status", {}, 3, 3, false},
      {"a run that ended with 0", {}, 0, 0, false},
      {"a negative status, as the report shows it", {}, -1073741819, -1073741819, false},
      {"the start failed: 1, not the status passed in", {false}, 7, 1, true},
      {"a cut output: 2", {true, "", TCaptureCut::Limit}, 3, 2, true},
      {"interrupted", {true, "Ctrl+C"}, -1073741510, -1073741510, true},
      {"interrupted, the command's status another", {true, "Ctrl+C"}, 5, -1073741510, true},
  };
  for (const Case& c : cases) {
    TRunEndRec end = Decide(c.run, true, c.status);
    EXPECT_EQ(end.ExitCode, c.exitCode) << c.what;
    EXPECT_EQ(end.ToolFailed, c.toolFailed) << c.what;
    // Without the setting, the same run ends as it always has.
    EXPECT_EQ(Decide(c.run, false, c.status).ExitCode, c.toolFailed ? c.exitCode : 0) << c.what;
  }
}

}  // namespace
