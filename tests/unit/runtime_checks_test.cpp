// The run-time services: the built-in stack and write checks with their
// error report, the program end, and the system-error handling that turns
// an interrupt signal into the key 3.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include "platform/console/console.h"
#include "platform/runtime.h"
#include "tests/support/expected_screens.h"
#include "tests/support/program_run.h"
#include "tests/support/script_building.h"

namespace {

using testing_support::AtStep;
using testing_support::InterruptAtStep;
using testing_support::Key;
using testing_support::OneAtATime;
using testing_support::RunProgram;

// "Runtime error NNN at XXXX:XXXX." and a line end, nothing else; gives the place.
std::string ReportedPlace(const std::string& output, const std::string& error_number) {
  const std::regex report("Runtime error " + error_number + " at ([0-9A-F]{4}:[0-9A-F]{4})\\.\n");
  std::smatch match;
  if (!std::regex_match(output, match, report)) return "";
  return match[1];
}

TEST(RuntimeChecks, AStackCheckThatFailsReportsError202AndExitsWithIt) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('5')};
  setup.prepare = [](platform::MemoryDisplay&, platform::Machine& machine) { machine.runtime.stack_budget_bytes = 0; };
  const auto result = RunProgram(setup);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 202);
  EXPECT_NE(ReportedPlace(result.standard_output, "202"), "") << result.standard_output;
  EXPECT_TRUE(result.shut_down);
  EXPECT_FALSE(result.system_error_handling_installed_at_end);
}

TEST(RuntimeChecks, AWriteCheckThatFailsReportsThePendingErrorInThreeDigitsAndExitsWithIt) {
  const struct {
    uint16_t io_error;
    const char* digits;
  } cases[] = {{2, "002"}, {29, "029"}, {101, "101"}, {160, "160"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    testing_support::ProgramRunSetup setup;
    setup.script = {Key('5')};
    setup.prepare = [&c](platform::MemoryDisplay& display, platform::Machine&) {
      display.RefuseTextWrites(c.io_error);
    };
    const auto result = RunProgram(setup);
    EXPECT_EQ(result.exit_code, c.io_error);
    EXPECT_NE(ReportedPlace(result.standard_output, c.digits), "") << result.standard_output;
    // The first row of the page was written before its check failed; nothing after it.
    EXPECT_EQ(testing_support::RowText(result.final_state.text, 3).substr(0, 12), " Welcome to ");
    EXPECT_EQ(testing_support::RowText(result.final_state.text, 4), std::string(80, ' '));
    EXPECT_TRUE(result.key_wait_screens.empty());
  }
}

TEST(RuntimeChecks, TheReportNamesThePlaceOfTheCheckThatFailed) {
  auto failing_write_at = [](bool second_place) {
    testing_support::ProgramRunSetup setup;
    setup.prepare = [](platform::MemoryDisplay& display, platform::Machine&) { display.RefuseTextWrites(101); };
    setup.body = [second_place] {
      WriteText("x");
      if (second_place) {
        WriteText("y");
        CheckWriteResult();
      }
      CheckWriteResult();
    };
    return ReportedPlace(RunProgram(setup).standard_output, "101");
  };
  const std::string first = failing_write_at(false);
  const std::string second = failing_write_at(true);
  EXPECT_NE(first, "");
  EXPECT_NE(second, "");
  EXPECT_NE(first, second);
  EXPECT_EQ(first, failing_write_at(false));
}

TEST(RuntimeChecks, EndProgramRestoresTheHandlingShutsTheDisplayAndExitsWithTheCode) {
  for (uint8_t exit_code : {0, 1, 7, 255}) {
    testing_support::ProgramRunSetup setup;
    setup.body = [exit_code] {
      InstallSystemErrorHandling();
      EndProgram(exit_code);
    };
    const auto result = RunProgram(setup);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, exit_code);
    EXPECT_TRUE(result.shut_down);
    EXPECT_FALSE(result.system_error_handling_installed_at_end);
    EXPECT_EQ(result.standard_output, "");
  }
}

TEST(RuntimeChecks, ADisplaysEndRequestEndsTheShowWithItsExitCodeAfterTheShutdown) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('2')};
  setup.end_request_at_poll = 5;
  setup.end_request = platform::EndRequest{true, 0, 0};
  const auto result = RunProgram(setup);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.shut_down);
  EXPECT_EQ(result.poll_count, 5u);
  EXPECT_FALSE(result.system_error_handling_installed_at_end);
  EXPECT_EQ(result.standard_output, "");
}

TEST(RuntimeChecks, ADisplaysEndRequestWithASignalEndsTheProcessByThatSignal) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    testing_support::ProgramRunSetup setup;
    setup.script = {Key('1')};
    setup.end_request_at_poll = 2;
    setup.end_request = platform::EndRequest{true, 0, signal_number};
    const auto result = RunProgram(setup);
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal_number, signal_number);
  }
}

TEST(SystemErrorHandling, AnInterruptAtTheMenuReadsAsKey3AndOnlyRedrawsThePage) {
  testing_support::ProgramRunSetup setup;
  setup.script = OneAtATime({InterruptAtStep(0), Key('5')});
  const auto result = RunProgram(setup);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  ASSERT_EQ(result.key_wait_screens.size(), 2u);
  EXPECT_TRUE(testing_support::SameScreen(testing_support::WelcomePageScreen(), result.key_wait_screens[1]));
  EXPECT_TRUE(
      testing_support::SameScreen(testing_support::FarewellScreen(), testing_support::ScreenOf(result.final_state)));
}

TEST(SystemErrorHandling, WhileInstalledAnInterruptQueuesKey3InOrderWithTypedKeys) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('a'), InterruptAtStep(0), Key('b')};
  setup.body = [] {
    InstallSystemErrorHandling();
    raise(SIGINT);
    std::string read;
    for (int i = 0; i < 4; ++i) read.push_back(ReadKeyChar());
    EndProgram(read == std::string("\x03"
                                   "a\x03"
                                   "b")
                   ? 40
                   : 41);
  };
  const auto result = RunProgram(setup);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 40);
}

TEST(SystemErrorHandling, WithoutItOrAfterItsRestoreAnInterruptEndsTheProcess) {
  const std::function<void()> bodies[] = {
      [] { raise(SIGINT); },
      [] {
        InstallSystemErrorHandling();
        RestoreSystemErrorHandling();
        raise(SIGINT);
      },
  };
  for (const auto& body : bodies) {
    testing_support::ProgramRunSetup setup;
    setup.body = body;
    const auto result = RunProgram(setup);
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal_number, SIGINT);
  }
}

void EndWithCode77(int) { _exit(77); }

TEST(SystemErrorHandling, RestorePutsBackTheHandlerFoundAndASecondRestoreDoesNothing) {
  testing_support::ProgramRunSetup setup;
  setup.body = [] {
    struct sigaction found {};
    found.sa_handler = EndWithCode77;
    sigemptyset(&found.sa_mask);
    sigaction(SIGINT, &found, nullptr);
    InstallSystemErrorHandling();
    raise(SIGINT);  // queued as a key, ends nothing
    RestoreSystemErrorHandling();
    RestoreSystemErrorHandling();
    raise(SIGINT);
  };
  const auto result = RunProgram(setup);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 77);
}

TEST(SystemErrorHandling, TheFarewellRestoresIt) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('1'), AtStep('q', 2)};
  const auto result = RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.system_error_handling_installed_at_end);
}

}  // namespace
