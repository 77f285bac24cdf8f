// The run-time services: the built-in stack and write checks with their
// error report, the program end, and the system-error handling that turns
// an interrupt signal into the key 3.
#include <gtest/gtest.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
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
  // The whole output must match, so text before or after the report also gives the empty string,
  // which callers take as failure.
  if (!std::regex_match(output, match, report)) return "";
  return match[1];
}

TEST(RuntimeChecks, AStackCheckThatFailsReportsError202AndExitsWithIt) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('5')};
  // With a budget of no bytes a stack check has no room to grant, so the run ends with error 202
  // without any deep recursion.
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
  // The report pads the error to three digits while the exit code is the plain number: 2 is
  // printed as 002 and exits with 2. The errors all fit in the 8 bits that an exit status keeps.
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
    // A blank fourth row and no key wait show that the program stopped at the first failed check
    // instead of finishing the page.
    EXPECT_EQ(testing_support::RowText(result.final_state.text, 4), std::string(80, ' '));
    EXPECT_TRUE(result.key_wait_screens.empty());
  }
}

TEST(RuntimeChecks, TheReportNamesThePlaceOfTheCheckThatFailed) {
  // Runs a body that fails at one of two checks. The first check reached ends the program, so with
  // second_place set the inner check reports and the last one is not reached; otherwise the last
  // one reports.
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
  // The same path run again must name the same place, otherwise the difference found above could
  // come from the run and not from the check.
  EXPECT_EQ(first, failing_write_at(false));
}

TEST(RuntimeChecks, EndProgramRestoresTheHandlingShutsTheDisplayAndExitsWithTheCode) {
  for (uint8_t exit_code : {0, 1, 7, 255}) {
    testing_support::ProgramRunSetup setup;
    setup.body = [exit_code] {
      // Installed first so that EndProgram has something to undo; without this the check that no
      // handling remains would hold trivially.
      InstallSystemErrorHandling();
      EndProgram(exit_code);
    };
    const auto result = RunProgram(setup);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, exit_code);
    EXPECT_TRUE(result.shut_down);
    EXPECT_FALSE(result.system_error_handling_installed_at_end);
    // An exit code other than 0 given to EndProgram is no run-time error, so no report is printed
    // for it.
    EXPECT_EQ(result.standard_output, "");
  }
}

TEST(RuntimeChecks, ADisplaysEndRequestEndsTheShowWithItsExitCodeAfterTheShutdown) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('2')};
  // The script holds no key that leaves the show, so only this request can end it. The poll count
  // of 5 checked below shows that the show does not poll again once it has the request.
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
    // A process ended by a signal has no exit code, so the run must count as not exited. SIGINT
    // belongs in the list because the installed handling would otherwise turn it into a key and
    // let the program go on.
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
  // The first wait is broken by the interrupt, the second is ended by the 5. Index 1 is therefore
  // the page as redrawn after the interrupt.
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
    // raise returns only after the handler has run, so this interrupt precedes all typed keys and
    // the first character read is 3.
    raise(SIGINT);
    std::string read;
    for (int i = 0; i < 4; ++i) read.push_back(ReadKeyChar());
    // The literal is split because a and b are hexadecimal digits: written together, \x03a would
    // be read as one escape. The body runs in a process of its own, so the verdict travels out as
    // the exit code, 40 for the right order and 41 for any other.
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
  // Both bodies must meet the default action of SIGINT, which ends the process: one never installs
  // the handling, the other has already taken it back.
  for (const auto& body : bodies) {
    testing_support::ProgramRunSetup setup;
    setup.body = body;
    const auto result = RunProgram(setup);
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal_number, SIGINT);
  }
}

// The executable's own writable data (where the platform's counters live), as whole pages.
struct ProgramData {
  uintptr_t start = 0;
  size_t length = 0;
};

ProgramData FindProgramData() {
  ProgramData data;
  // Walks the loaded objects until the callback returns a value other than 0, which it does after
  // the executable. The result covers everything from the lowest to the highest writable segment.
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* found) {
        if (object->dlpi_name[0] != '\0') return 0;  // a shared library; the executable comes first, unnamed
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        uintptr_t start = UINTPTR_MAX;
        uintptr_t end = 0;
        for (int place = 0; place < object->dlpi_phnum; ++place) {
          const ElfW(Phdr)& segment = object->dlpi_phdr[place];
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) continue;
          start = std::min<uintptr_t>(start, object->dlpi_addr + segment.p_vaddr);
          // p_vaddr is relative to the load address, hence the sum. p_memsz, unlike the size in
          // the file, includes the zero-initialised data, where counters that start at 0 are
          // placed.
          end = std::max<uintptr_t>(end, object->dlpi_addr + segment.p_vaddr + segment.p_memsz);
        }
        auto& program = *static_cast<ProgramData*>(found);
        program.start = start / page * page;
        // mprotect works on whole pages from an aligned start, so the start is rounded down and
        // the end up. With pages of 0x1000, 0x3D10 to 0x5208 becomes start 0x3000 and length
        // 0x3000.
        program.length = (end + page - 1) / page * page - program.start;
        return 1;
      },
      &data);
  return data;
}

// Global because a signal handler gets no argument of the test's. It lies in the pages it
// describes, so it must be filled in before they turn read-only; the handler only reads it.
ProgramData program_data;
volatile sig_atomic_t writes_interrupted = 0;

// The first write to the read-only program data: it is made writable again, and an interrupt comes before the
// write is made (the faulting instruction runs again after this returns).
void InterruptTheWrite(int) {
  // This must come first: the counter on the next line lies in the same protected pages, and
  // writing it earlier would trap inside the trap handler.
  mprotect(reinterpret_cast<void*>(program_data.start), program_data.length, PROT_READ | PROT_WRITE);
  writes_interrupted = writes_interrupted + 1;
  raise(SIGINT);
}

// An interrupt that comes while the keys are being collected, between the collection's reading of the count and
// its writing, must not be lost. To make it come exactly there, the program's data is read-only during the
// collection: its first write there traps, and the trap raises the interrupt just before that write.
TEST(SystemErrorHandling, AnInterruptInTheMiddleOfACollectionIsNotLost) {
  testing_support::ProgramRunSetup setup;
  setup.body = [] {
    platform::Machine& machine = platform::CurrentMachine();
    InstallSystemErrorHandling();
    raise(SIGINT);  // one interrupt to collect
    program_data = FindProgramData();
    void* data = reinterpret_cast<void*>(program_data.start);
    struct sigaction on_write {};
    on_write.sa_handler = InterruptTheWrite;
    // The empty mask leaves SIGINT unblocked, so the interrupt raised in the trap handler is
    // handled there and then, before the trapped write is repeated.
    sigemptyset(&on_write.sa_mask);
    sigaction(SIGSEGV, &on_write, nullptr);
    mprotect(data, program_data.length, PROT_READ | PROT_WRITE);  // binds mprotect before the data turns read-only
    mprotect(data, program_data.length, PROT_READ);
    platform::CollectInterruptKeys(machine);
    // The trap has normally done this already. If nothing was written during the collection, the
    // data is still read-only, and the program needs it writable to reach its end with code 3.
    mprotect(data, program_data.length, PROT_READ | PROT_WRITE);
    platform::CollectInterruptKeys(machine);  // whatever the interrupt left
    const size_t keys = machine.keyboard.queue.size();
    // Two interrupts were raised, one before and one during the collection, so two keys are right.
    // The trap count is tested first because the number of keys proves nothing if the interrupt
    // did not come in the middle.
    EndProgram(writes_interrupted != 1 ? 3 : keys == 2 ? 0 : keys == 1 ? 1 : 2);
  };
  const auto result = RunProgram(setup);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0) << "1: the interrupt was lost, 2: more keys than interrupts, 3: no write trapped";
}

// _exit may be called from a signal handler, and the code 77 tells this handler's end apart from a
// death by SIGINT.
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
    // If a second restore put back anything but the handler found, the last interrupt would not
    // reach EndWithCode77 and the exit code would not be 77.
    RestoreSystemErrorHandling();
    raise(SIGINT);
  };
  const auto result = RunProgram(setup);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 77);
}

TEST(SystemErrorHandling, TheFarewellRestoresIt) {
  testing_support::ProgramRunSetup setup;
  // Leaves by way of a show and its key q, so the restore is checked on the ordinary way out, not
  // only after an error or a direct EndProgram.
  setup.script = {Key('1'), AtStep('q', 2)};
  const auto result = RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.system_error_handling_installed_at_end);
}

}  // namespace
