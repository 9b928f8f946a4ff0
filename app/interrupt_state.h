// What the console's control handler and the main thread share about a run's interruption: one
// atomic word that says whether the run is armed and what interrupted it. The handler's taking of
// an event and the main thread's disarming each change it in one step, so one of them comes
// first: an event the handler took is always there for the disarming to report, and an event
// after the disarming is never taken. Portable; interrupt_win32.cpp is its one user.
#ifndef CHRONEX_APP_INTERRUPT_STATE_H_
#define CHRONEX_APP_INTERRUPT_STATE_H_

#include <atomic>

struct TInterruptStateRec {
  /// nullptr while armed and not interrupted; the first event's name once interrupted;
  /// InterruptDisarmed when no run is armed.
  std::atomic<const char*> Cause;
  TInterruptStateRec();
};

/// The value of Cause outside a run.
extern const char* const InterruptDisarmed;

/// A run begins: events are the run's from now on.
void ArmInterruptState(TInterruptStateRec& state);

/// An event named `name` has come. True when a run is armed: the event is the run's (the first
/// one is the cause reported); false when none is, and the event is not the run's to take.
bool TakeInterruptEvent(TInterruptStateRec& state, const char* name);

/// The run ends: no event is taken after this. The cause of an event taken before, or nullptr.
const char* DisarmInterruptState(TInterruptStateRec& state);

#endif  // CHRONEX_APP_INTERRUPT_STATE_H_
