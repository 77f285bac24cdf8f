// The termination signals every display catches and the interrupts the run
// time counts: what the handler records, how catches nest, and that a
// signal ignored at start stays ignored.
#include "platform/runtime/termination_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "platform/runtime.h"
#include "tests/support/program_run.h"

namespace {

using Handler = void (*)(int);

Handler HandlerOf(int signal_number) {
  struct sigaction now {};
  sigaction(signal_number, nullptr, &now);
  return now.sa_handler;
}

void ForeignHandler(int) {}

// The disposition a test wants the catch to find, and the one before it put back afterwards.
class FoundDisposition {
 public:
  FoundDisposition(int signal_number, Handler handler) : signal_number_(signal_number) {
    struct sigaction wanted {};
    wanted.sa_handler = handler;
    sigemptyset(&wanted.sa_mask);
    sigaction(signal_number_, &wanted, &before_);
  }
  ~FoundDisposition() { sigaction(signal_number_, &before_, nullptr); }

 private:
  int signal_number_;
  struct sigaction before_ {};
};

TEST(TerminationSignals, CatchesNestAndTheLastReleaseGivesBackWhatTheFirstFound) {
  for (const bool first_released_first : {false, true}) {
    SCOPED_TRACE(first_released_first ? "first released first" : "second released first");
    FoundDisposition found(SIGTERM, ForeignHandler);
    platform::TerminationSignalCatch first;
    const Handler caught = HandlerOf(SIGTERM);
    EXPECT_NE(caught, ForeignHandler);
    platform::TerminationSignalCatch second;
    EXPECT_EQ(HandlerOf(SIGTERM), caught);
    (first_released_first ? first : second).Release();
    EXPECT_EQ(HandlerOf(SIGTERM), caught) << "the other catch still holds the signal";
    (first_released_first ? second : first).Release();
    EXPECT_EQ(HandlerOf(SIGTERM), ForeignHandler);
    first.Release();  // a second release of either does nothing
    EXPECT_EQ(HandlerOf(SIGTERM), ForeignHandler);
  }
}

TEST(TerminationSignals, ASignalIgnoredWhenCaughtStaysIgnored) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    FoundDisposition found(signal_number, SIG_IGN);
    {
      platform::TerminationSignalCatch caught;
      EXPECT_EQ(HandlerOf(signal_number), SIG_IGN);
    }
    EXPECT_EQ(HandlerOf(signal_number), SIG_IGN);
  }
  FoundDisposition found(SIGINT, SIG_IGN);
  platform::StartCountingInterrupts();
  EXPECT_EQ(HandlerOf(SIGINT), SIG_IGN) << "an interrupt ignored at start is not counted either";
  platform::StopCountingInterrupts();
  EXPECT_EQ(HandlerOf(SIGINT), SIG_IGN);
}

// In a child process, for a caught signal stays recorded: the first one decides how the program ends, and an
// interrupt counted as a key is no termination.
TEST(TerminationSignals, TheFirstSignalCaughtIsRecordedAndCountedInterruptsAreNot) {
  testing_support::ProgramRunSetup setup;
  setup.body = [] {
    platform::TerminationSignalCatch caught;
    platform::StartCountingInterrupts();
    raise(SIGINT);
    raise(SIGINT);
    const bool counted = platform::CaughtTerminationSignal() == 0 && platform::TakeCountedInterrupts() == 2;
    platform::StopCountingInterrupts();
    raise(SIGHUP);
    raise(SIGINT);  // caught as a termination signal again, but after the first
    raise(SIGTERM);
    const bool first_recorded = platform::CaughtTerminationSignal() == SIGHUP;
    EndProgram(counted && first_recorded ? 0 : counted ? 2 : 1);
  };
  const auto result = testing_support::RunProgram(setup);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0) << "1: interrupts not counted, 2: not the first signal recorded";
}

}  // namespace
