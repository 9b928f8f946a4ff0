// The interruption's shared word: an event the handler takes is always reported by the disarming,
// however late it comes, and nothing is taken outside a run.
#include "app/interrupt_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(InterruptState, TakesEventsOnlyWhileArmedAndReportsTheFirst) {
  TInterruptStateRec state;
  EXPECT_FALSE(TakeInterruptEvent(state, "Ctrl+C"));  // before any run: the system's to handle
  EXPECT_EQ(DisarmInterruptState(state), nullptr);

  ArmInterruptState(state);
  EXPECT_EQ(DisarmInterruptState(state), nullptr);    // a run nothing interrupted
  EXPECT_FALSE(TakeInterruptEvent(state, "Ctrl+C"));  // after it

  ArmInterruptState(state);
  EXPECT_TRUE(TakeInterruptEvent(state, "Ctrl+Break"));
  EXPECT_TRUE(TakeInterruptEvent(state, "Ctrl+C"));  // still the run's, the first one reported
  EXPECT_EQ(std::string(DisarmInterruptState(state)), "Ctrl+Break");
  EXPECT_FALSE(TakeInterruptEvent(state, "Ctrl+C"));
  EXPECT_EQ(DisarmInterruptState(state), nullptr);

  ArmInterruptState(state);  // the next run begins uninterrupted
  EXPECT_EQ(DisarmInterruptState(state), nullptr);
}

TEST(InterruptState, AnEventTakenAsTheRunEndsIsReported) {
  // The handler's thread and the main thread at the same moment, many times over: whichever comes
  // first, an event taken is an event reported, and one not taken is not.
  TInterruptStateRec state;
  for (int round = 0; round < 2000; ++round) {
    ArmInterruptState(state);
    std::atomic<bool> go{false};
    bool taken = false;
    std::thread handler([&] {
      while (!go.load()) {
      }
      taken = TakeInterruptEvent(state, "Ctrl+C");
    });
    go.store(true);
    const char* cause = DisarmInterruptState(state);
    handler.join();
    ASSERT_EQ(taken, cause != nullptr) << "round " << round;
  }
}

}  // namespace
