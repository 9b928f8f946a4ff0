// The interruption of a run: Ctrl+C, Ctrl+Break, or the console's closing, logoff or shutdown
// while the command runs. Implemented in interrupt_win32.cpp. The console's control handler runs
// on a thread the system starts for it; it shares with the main thread only an event, a flag and
// the event's cause, and does nothing else: the main thread ends the command and writes the report.
#ifndef CHRONEX_APP_INTERRUPT_H_
#define CHRONEX_APP_INTERRUPT_H_

#include <cstdint>

/// The exit code Windows gives a program ended by Ctrl+C (STATUS_CONTROL_C_EXIT): the command's
/// tree is ended with it at an interruption, and the tool ends with it after its report.
constexpr uint32_t InterruptExitCode = 0xC000013A;

/// The command is about to run: from now on a console event interrupts the run. The first call
/// installs the handler. Returns the event (a HANDLE) that is set at an interruption, for the
/// runner's waits; NULL when it cannot be made, and the console's events then act as without a
/// handler.
void* ArmInterrupt();

/// The command has ended: Ctrl+C and Ctrl+Break act on the tool as on any console program again.
/// Returns what interrupted the run ("Ctrl+C", "Ctrl+Break", "the console's closing", "logoff",
/// "shutdown"), or the empty text when nothing did.
const char* DisarmInterrupt();

/// The report is written: a handler that holds back the console's closing, a logoff or a shutdown
/// until then lets the system end the tool now.
void InterruptReportWritten();

#endif  // CHRONEX_APP_INTERRUPT_H_
