// Every way the window can end during the show or its farewell, one row each: the program
// ends with the exit code the README documents, uses next to no CPU on the
// way out, and leaves no process behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/display/display.h"
#include "tests/support/child_processes.h"
#include "tests/window/e2e/screen_checks.h"
#include "tests/window/e2e/x_session.h"

namespace window_e2e {
namespace {

enum class Way {
  kWindowClose,      // the window manager's close
  kWindowDestroyed,  // another client destroys the window, as xdotool windowclose does
  kSignal,           // a termination signal
  kKilledServer,     // the X server goes
};

// What the window shows when it is ended.
enum class Moment {
  kShow,
  kMenu,
  kFarewell,  // the program ends anyway
};

struct WindowRestoreRow {
  const char* name;
  Way way;
  Moment moment;
  int signal_number;
  int exit_code;              // as the shell reports it (128 + n for signal n), and as README.md's table gives it
  bool says_connection_lost;  // one line on standard error says so; otherwise standard error receives nothing
};

const WindowRestoreRow kRows[] = {
    {"WindowClose", Way::kWindowClose, Moment::kShow, 0, 0, false},
    {"WindowDestroyed", Way::kWindowDestroyed, Moment::kShow, 0, 0, false},
    {"WindowDestroyedAtTheMenu", Way::kWindowDestroyed, Moment::kMenu, 0, 0, false},
    {"Sigterm", Way::kSignal, Moment::kShow, SIGTERM, 128 + SIGTERM, false},
    {"KilledXServer", Way::kKilledServer, Moment::kShow, 0, platform::kScreenGoneExitCode, true},
    {"KilledXServerAtTheFarewell", Way::kKilledServer, Moment::kFarewell, 0, 0, false},
};

void PrintTo(const WindowRestoreRow& row, std::ostream* out) { *out << row.name; }

bool ShowStarted(const Screenshot& shot) { return BoundingBoxOf(shot, kMagenta).width == 0 && LitPixels(shot) > 0; }

// The fields of /proc/<pid>/stat after the command name, from the state on (field 3).
std::vector<std::string> StatFields(const std::string& pid_folder) {
  std::ifstream stat("/proc/" + pid_folder + "/stat");
  std::string line;
  std::vector<std::string> fields;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return fields;
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Processes of the session the program led (it starts one of its own), zombies included.
std::vector<std::string> ProcessesOfSession(pid_t session_id) {
  std::vector<std::string> left;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return left;
  while (const dirent* entry = readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string> fields = StatFields(name);
    if (fields.size() > 3 && std::atol(fields[3].c_str()) == session_id) left.push_back(name + " " + fields[0]);
  }
  closedir(proc);
  return left;
}

class WindowRestoreMatrix : public ::testing::TestWithParam<WindowRestoreRow> {};

TEST_P(WindowRestoreMatrix, EndsWithTheDocumentedCodeWithoutSpinningOrLeavingAProcess) {
  const WindowRestoreRow& row = GetParam();
  XSession session;
  ASSERT_TRUE(session.ServerRunning()) << "Xvfb did not start";
  session.StartProgram();
  const unsigned long window = session.FindAndFocusWindow();
  ASSERT_NE(window, 0u) << "no window named Dazzle Beads appeared";
  if (row.moment == Moment::kMenu) {
    ASSERT_TRUE(session.WaitForScreen(WelcomePageShown)) << "no welcome page";
  } else {
    session.Key("2");
    ASSERT_TRUE(session.WaitForScreen(ShowStarted)) << "no show";
  }
  const pid_t pid = session.ProgramPid();
  ASSERT_GT(pid, 0);
  if (row.moment == Moment::kFarewell) {
    session.Key("q");
    ASSERT_TRUE(session.WaitForScreen([](const Screenshot& s) {
      return BoundingBoxOf(s, kLightCyan).width > 0 && BoundingBoxOf(s, kBlue).width > 0;
    })) << "no farewell";
  }

  const int64_t cpu_ns_before_the_end = testing_support::CpuTimeNs(pid);
  switch (row.way) {
    case Way::kWindowClose:
      session.RequestClose(window);
      break;
    case Way::kWindowDestroyed:
      session.DestroyWindow(window);
      break;
    case Way::kSignal:
      session.SignalProgram(row.signal_number);
      break;
    case Way::kKilledServer:
      session.KillServer();
      break;
  }
  const auto end = session.WaitForProgramEnd(5000);
  if (!end) {
    const int64_t cpu_ns = testing_support::CpuTimeNs(pid);
    session.WaitForProgramEnd(500);
    FAIL() << "the program did not end; CPU milliseconds in the last half second: "
           << (testing_support::CpuTimeNs(pid) - cpu_ns) / 1e6;
  }
  const int exit_code = end->exited ? end->exit_code : 128 + end->signal_number;
  EXPECT_EQ(exit_code, row.exit_code);
  EXPECT_TRUE(end->exited || end->signal_number == row.signal_number);
  const std::string errors = session.ProgramErrorOutput();
  if (row.says_connection_lost) {
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("lost the connection"), std::string::npos) << errors;
  } else {
    EXPECT_EQ(errors, "");
  }

  // A busy wait uses the CPU for as long as it waits; the ending's own work (closing the windows and the
  // connection, the sanitizers' checks at exit) is a small part of the work of the start (connecting, opening the
  // window, drawing the welcome page and the first frames of the show). Both are work, so they keep their
  // proportion on a slow machine and under load.
  ASSERT_GT(cpu_ns_before_the_end, 0);
  const int64_t ending_cpu_ns = end->cpu_ns - cpu_ns_before_the_end;
  std::printf("%s: CPU milliseconds over the start %.1f, over the ending %.1f\n", row.name, cpu_ns_before_the_end / 1e6,
              ending_cpu_ns / 1e6);
  EXPECT_LE(ending_cpu_ns, cpu_ns_before_the_end) << "the ending took more CPU than the whole start";

  EXPECT_EQ(ProcessesOfSession(pid), std::vector<std::string>{}) << "processes left behind";
}

INSTANTIATE_TEST_SUITE_P(WaysOut, WindowRestoreMatrix, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<WindowRestoreRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace window_e2e
