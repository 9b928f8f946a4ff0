// The main routine: the help switches, or a timed run of the command and its report.
#ifndef CHRONEX_APP_MAIN_ROUTINE_H_
#define CHRONEX_APP_MAIN_ROUTINE_H_

#include <cstdint>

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

/// Runs once, between CoreStartup and CoreShutdown, and sets ExitCode.
void MainRoutine();

#endif  // CHRONEX_APP_MAIN_ROUTINE_H_
