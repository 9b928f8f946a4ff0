// The interruption's shared word: armed, interrupted (and by what), or disarmed.
#include "app/interrupt_state.h"

namespace {

const char DisarmedMark[] = "disarmed";

}  // namespace

const char* const InterruptDisarmed = DisarmedMark;

TInterruptStateRec::TInterruptStateRec() : Cause(InterruptDisarmed) {}

void ArmInterruptState(TInterruptStateRec& state) { state.Cause.store(nullptr); }

bool TakeInterruptEvent(TInterruptStateRec& state, const char* name) {
  const char* seen = nullptr;
  if (state.Cause.compare_exchange_strong(seen, name)) return true;
  return seen != InterruptDisarmed;  // interrupted before: still the run's
}

const char* DisarmInterruptState(TInterruptStateRec& state) {
  const char* cause = state.Cause.exchange(InterruptDisarmed);
  return cause == InterruptDisarmed ? nullptr : cause;
}
