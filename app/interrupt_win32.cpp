// The console's control handler on Windows. The system runs it on a thread of its own; it only
// records the event and sets the interruption event, and for the events after which the system
// ends the process (the console's closing, logoff, shutdown) it waits, bounded, for the main
// thread's report.
#include "app/interrupt.h"
#include "app/interrupt_state.h"
#include "core/win32.h"

namespace {

// The system ends a process some 5 seconds after the console's closing, or a logoff or shutdown,
// whatever its handler does; returning a little earlier lets the system end it in order.
constexpr DWORD ReportWaitLimit = 4500;

// Made once, at the first run, and kept until the process ends: a handler thread may still hold
// them after the main thread has moved on.
HANDLE InterruptEvent = nullptr;
HANDLE ReportWritten = nullptr;
TInterruptStateRec State;

const char* EventName(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      return "Ctrl+C";
    case CTRL_BREAK_EVENT:
      return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
      return "the console's closing";
    case CTRL_LOGOFF_EVENT:
      return "logoff";
    case CTRL_SHUTDOWN_EVENT:
      return "shutdown";
    default:
      return nullptr;
  }
}

BOOL WINAPI ConsoleEvent(DWORD type) {
  const char* name = EventName(type);
  if (name == nullptr) return FALSE;
  bool keyboard = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
  // Taken in one step with the check that a run is armed: a Ctrl+C this handler keeps from the
  // system (returns TRUE for) is one that the disarming reports, however late it comes.
  if (TakeInterruptEvent(State, name)) {
    SetEvent(InterruptEvent);
    if (keyboard) return TRUE;
  } else if (keyboard) {
    return FALSE;  // the next handler, the system's default, ends the tool
  }
  // The system ends the tool once this returns: first the report, where it can still be written.
  WaitForSingleObject(ReportWritten, ReportWaitLimit);
  return FALSE;
}

}  // namespace

void* ArmInterrupt() {
  if (InterruptEvent == nullptr) {
    HANDLE interrupt = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE written = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (interrupt == nullptr || written == nullptr || !SetConsoleCtrlHandler(ConsoleEvent, TRUE)) {
      if (interrupt != nullptr) CloseHandle(interrupt);
      if (written != nullptr) CloseHandle(written);
      return nullptr;
    }
    InterruptEvent = interrupt;
    ReportWritten = written;
  }
  // An event taken just before the last run's disarming may have set it after that.
  ResetEvent(InterruptEvent);
  ResetEvent(ReportWritten);
  ArmInterruptState(State);
  return InterruptEvent;
}

const char* DisarmInterrupt() {
  if (InterruptEvent == nullptr) return "";
  const char* cause = DisarmInterruptState(State);
  return cause != nullptr ? cause : "";
}

void InterruptReportWritten() {
  if (ReportWritten != nullptr) SetEvent(ReportWritten);
}
