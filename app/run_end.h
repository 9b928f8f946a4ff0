// How a timed run ends: the tool's exit code and the lines on standard error, decided from what
// the run gave and how its output was written. Portable, so that every case is tested natively;
// the system's message for an error code comes in as a function (WindowsErrorMessage on Windows).
#ifndef CHRONEX_APP_RUN_END_H_
#define CHRONEX_APP_RUN_END_H_

#include <cstdint>
#include <vector>

#include "app/capture_store.h"
#include "app/interrupt.h"
#include "app/report.h"
#include "app/runner.h"
#include "core/text.h"

/// Exit codes beside 0 (a timed run) and 255 (help): the command could not be started, its
/// output was cut (no room left in memory or on the disk, or memory ran out while it ran), and the
/// run was interrupted (0xC000013A, as Windows ends a program at Ctrl+C; it takes precedence over a
/// cut output).
constexpr int32_t ExitCodeHelp = 255;
constexpr int32_t ExitCodeStartFailed = 1;
constexpr int32_t ExitCodeOutputCut = 2;
constexpr int32_t ExitCodeInterrupted = static_cast<int32_t>(InterruptExitCode);

/// One line on standard error after the report, without the display name and ": " that head it,
/// in parts, each to be written as the text it is: the words ASCII, the system's messages ANSI,
/// the spill file's path UTF-8.
struct TComplaintRec {
  std::vector<TText> Parts;
};

/// The end of a timed run: the exit code shown in the ERRORLEVEL line and ended with, and the
/// lines that follow the report on standard error, in order.
struct TRunEndRec {
  int32_t ExitCode = 0;
  /// Whether ExitCode is one of the tool's own failures (a failed start, a cut output, an
  /// interruption), not 0 or the command's status.
  bool ToolFailed = false;
  std::vector<TComplaintRec> Complaints;
};

/// The system's message text for an error code, on one line.
using TErrorMessageFunction = TText (*)(uint32_t errorCode);

/// Decides how the run ends. run is what RunCommandCaptured gave; captured is the store it
/// filled, wherever it has been moved since (its cut, spill path and spill error are read there);
/// shown is how the output writer went (FinishOutputWriter). An interruption is reported whatever
/// else happened; a failed start outranks a cut, and a cut while writing outranks one while
/// capturing; memory refused during the run is told apart from them. With endWithStatus
/// (CHRONEX_EXIT=status), a run that would end with 0 ends with the command's status instead;
/// the tool's own failures keep their codes.
TRunEndRec DecideRunEnd(const TRunResultRec& run, const TCaptureStoreRec& captured,
                        const TCapturedWriteRec& shown, TErrorMessageFunction errorMessage,
                        bool endWithStatus = false);

#endif  // CHRONEX_APP_RUN_END_H_
