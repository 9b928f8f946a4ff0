// The main routine: the help switches, or a timed run of the command and its report.
#ifndef CHRONEX_APP_MAIN_ROUTINE_H_
#define CHRONEX_APP_MAIN_ROUTINE_H_

#include <cstdint>

#include "app/interrupt.h"
#include "app/runner.h"

/// The capture limit the tool runs with; a test build of the program sets a small one.
#ifndef CHRONEX_CAPTURE_LIMIT
#define CHRONEX_CAPTURE_LIMIT DefaultCaptureLimit
#endif
/// The most memory the captured output takes before the rest goes to a temporary file; a test
/// build sets a small one.
#ifndef CHRONEX_CAPTURE_MEMORY
#define CHRONEX_CAPTURE_MEMORY DefaultCaptureMemoryBudget
#endif

/// Exit codes beside 0 (a timed run) and 255 (help): the command could not be started, its
/// output was cut (no room left in memory or on the disk, or memory ran out while it ran), and the
/// run was interrupted (0xC000013A, as Windows ends a program at Ctrl+C; it takes precedence over a
/// cut output).
constexpr int32_t ExitCodeHelp = 255;
constexpr int32_t ExitCodeStartFailed = 1;
constexpr int32_t ExitCodeOutputCut = 2;
constexpr int32_t ExitCodeInterrupted = static_cast<int32_t>(InterruptExitCode);

/// Runs once, between CoreStartup and CoreShutdown, and sets ExitCode.
void MainRoutine();

#endif  // CHRONEX_APP_MAIN_ROUTINE_H_
