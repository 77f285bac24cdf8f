// The saver on a Wayland desktop as an idle daemon starts it: a headless sway
// with two outputs of different sizes, a full-screen window on the first, and
// swayidle with a 1 s timeout that starts the saver. It covers both outputs
// with the show from each output's own start point, lets the daemon's later
// timeouts fire, ends with 0 on a key or a real movement of the pointer but
// not on a still one, gives a new output its own show, and ends on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/saver/saver_options.h"
#include "app/saver/start_point.h"
#include "tests/saver/program/shown_sequence.h"
#include "tests/support/child_processes.h"
#include "tests/support/test_user.h"
#include "tests/wayland/sway_session.h"

namespace {

using saver_e2e::ExpectedShow;
using saver_e2e::StepsShown;
using testing_support::Box;
using testing_support::Screenshot;
using testing_support::WaitFor;
using wayland_e2e::SwaySession;
using wayland_e2e::WindowInfo;

constexpr uint32_t kWindowColour = 0xff00ff;
// Enough steps that many lights, not only the first, are where the show puts them.
constexpr uint64_t kStepsWorthChecking = 20;
constexpr int kShowTimeoutMs = 15000;

struct Output {
  std::string name;
  Box place;  // in the desktop's layout
};

// What the saver shows on `output`: the largest mode that fits, from the start point of the output's place.
ExpectedShow ShowOn(const Output& output) {
  return ExpectedShow{LargestModeFitting(output.place.width), StartDrawsFor(0, output.place.x, output.place.y),
                      Box{0, 0, output.place.width, output.place.height}};
}

bool ShowsSteps(const SwaySession& session, const Output& output) {
  std::optional<uint64_t> steps;
  session.WaitForScreen(
      output.name,
      [&](const Screenshot& shot) {
        steps = StepsShown(shot, ShowOn(output));
        return steps && *steps >= kStepsWorthChecking;
      },
      kShowTimeoutMs);
  return steps && *steps >= kStepsWorthChecking;
}

// The screenshot shows `colour` but for the pointer's arrow, which sway draws into the picture.
bool Filled(const Screenshot& shot, uint32_t colour) {
  int samples = 0;
  int others = 0;
  for (int y = 0; y < shot.height; y += 7) {
    for (int x = 0; x < shot.width; x += 7) {
      ++samples;
      if (shot.At(x, y) != colour) ++others;
    }
  }
  return samples > 0 && others * 100 < samples;
}

// A desktop as the tests find it: two outputs, a seat with a keyboard and a pointer, a full-screen window on the
// first output, and swayidle watching, which starts the saver after 1 s and touches a mark after 3 s.
class IdleSaverDesktop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.Running()) << session_.CompositorLog();
    // The window first, while there is one output for SDL to take the size of. It lets the desktop idle, as a
    // paused video player does.
    const pid_t window = session_.StartClient(COLOUR_WINDOW_CLIENT, {"ff00ff"},
                                              {"SDL_VIDEODRIVER=wayland", "SDL_VIDEO_ALLOW_SCREENSAVER=1"});
    ASSERT_GT(window, 0);
    ASSERT_TRUE(session_.WaitForWindow([window](const WindowInfo& shown) {
      return shown.pid == window && shown.fullscreen && !shown.inhibits_idle && shown.output == "HEADLESS-1";
    })) << session_.ClientErrorOutput(window);
    ASSERT_TRUE(session_.WaitForScreen("HEADLESS-1", [](const Screenshot& shot) {
      return Filled(shot, kWindowColour);
    })) << session_.ClientErrorOutput(window);
    const std::string second = session_.AddOutput({800, 600});
    ASSERT_EQ(second, "HEADLESS-2");
    outputs_ = {{"HEADLESS-1", Box{0, 0, 1024, 768}}, {"HEADLESS-2", Box{1024, 0, 800, 600}}};
    const pid_t pointer = session_.StartClient(VIRTUAL_POINTER_KEEPER);
    ASSERT_GT(pointer, 0);
    ASSERT_TRUE(WaitFor([&] { return session_.ClientOutput(pointer) == "ready\n"; }, 5000))
        << session_.ClientErrorOutput(pointer);
    StartIdleDaemon();
  }

  // swayidle -w, as people run it (it waits for each command, so the saver goes to the background), started last so
  // that its timeouts count from no input.
  void StartIdleDaemon() {
    const std::string saver = testing_support::ProgramForUser(DAZZLE_BEADS_SAVER_BINARY, session_.Folder());
    ASSERT_FALSE(saver.empty());
    const std::string folder = session_.Folder();
    const std::string start_saver =
        "( " + saver + " & echo $! > " + folder + "/saver.pid; wait $!; echo $? > " + folder + "/saver.exit ) &";
    const pid_t daemon = session_.StartClient(
        "swayidle", {"-w", "timeout", "1", start_saver, "timeout", "3", "touch " + folder + "/second-timeout"},
        {"PATH=/usr/bin:/bin"});
    ASSERT_GT(daemon, 0);
    ASSERT_TRUE(WaitFor([&] { return SaverPid() > 0; }, 10000)) << session_.ClientErrorOutput(daemon);
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream file(session_.Folder() + "/" + name);
    std::string text;
    std::getline(file, text);
    return text;
  }
  pid_t SaverPid() const { return std::atoi(ReadFile("saver.pid").c_str()); }
  bool SaverEnded() const { return !ReadFile("saver.exit").empty(); }
  // The saver's exit code as the shell saw it (128 and the signal for a death by signal), once it ended.
  std::optional<int> SaverExitCode() {
    if (!WaitFor([&] { return SaverEnded(); }, 10000)) return std::nullopt;
    return std::atoi(ReadFile("saver.exit").c_str());
  }
  // The running processes of the session that are the saver (it and its savers of the outputs).
  std::vector<pid_t> SaverProcesses() const {
    std::vector<pid_t> savers;
    for (pid_t process : session_.Processes()) {
      std::ifstream status_file("/proc/" + std::to_string(process) + "/status");
      std::string line;
      std::string name;
      std::string state;
      while (std::getline(status_file, line)) {
        if (line.rfind("Name:", 0) == 0) name = line.substr(line.find_first_not_of(" \t", 5));
        if (line.rfind("State:", 0) == 0) state = line.substr(line.find_first_not_of(" \t", 6), 1);
      }
      if (name.rfind("dazzle-beads-sa", 0) == 0 && state != "Z") savers.push_back(process);
    }
    return savers;
  }

  // True once none of `savers` runs any more. (swayidle starts the saver again a second after the input that ended
  // it, so only the processes of this run are looked at.)
  static bool AllEnded(const std::vector<pid_t>& savers) {
    return WaitFor(
        [&] {
          for (pid_t saver : savers) {
            if (!testing_support::ProcessEnded(saver)) return false;
          }
          return true;
        },
        5000);
  }

  void ExpectBothShows() {
    for (const Output& output : outputs_) {
      EXPECT_TRUE(ShowsSteps(session_, output)) << output.name << " shows no show from draw "
                                                << ShowOn(output).start_draws << "; " << session_.CompositorLog();
    }
  }

  SwaySession session_{{1024, 768}};
  std::vector<Output> outputs_;
};

TEST_F(IdleSaverDesktop, CoversEveryOutputWithItsOwnShowLetsLaterTimeoutsFireAndAKeyEndsItWithZero) {
  ExpectBothShows();
  EXPECT_NE(StartDrawsFor(0, 0, 0), StartDrawsFor(0, 1024, 0));
  // The saver holds no idle off: the daemon's next timeout (outputs off, a lock) comes while it runs.
  EXPECT_TRUE(WaitFor([&] { return access((session_.Folder() + "/second-timeout").c_str(), F_OK) == 0; }, 10000));
  EXPECT_FALSE(SaverEnded());
  const std::vector<pid_t> savers = SaverProcesses();
  EXPECT_EQ(savers.size(), 3u) << "the saver and one for each output";

  ASSERT_TRUE(session_.Type({"-s", "500", "x"}));
  EXPECT_EQ(SaverExitCode(), 0);
  EXPECT_TRUE(AllEnded(savers));
  // The window is seen again as it was.
  EXPECT_TRUE(session_.WaitForScreen("HEADLESS-1", [](const Screenshot& shot) { return Filled(shot, kWindowColour); }));
}

// What the user does with the pointer: a movement, a button, the wheel; each after a nudge that is no movement.
struct PointerCase {
  const char* name;
  std::vector<std::string> cursor_command;  // after `swaymsg seat - cursor`
};

class PointerEndsTheSaver : public IdleSaverDesktop, public testing::WithParamInterface<PointerCase> {};

INSTANTIATE_TEST_SUITE_P(Ways, PointerEndsTheSaver,
                         testing::Values(PointerCase{"Movement", {"move", "60", "40"}},
                                         PointerCase{"Button", {"press", "button1"}},
                                         PointerCase{"Wheel", {"press", "button4"}}),
                         [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

TEST_P(PointerEndsTheSaver, WithZeroAndAStillPointerDoesNot) {
  ExpectBothShows();
  const std::vector<pid_t> savers = SaverProcesses();
  // The pointer under the new surfaces, and a nudge of a pixel or two, are no movement.
  ASSERT_FALSE(session_.SwayMessage({"seat", "-", "cursor", "move", "2", "1"}).empty());
  EXPECT_FALSE(WaitFor([&] { return SaverEnded(); }, 1500)) << "ended with " << ReadFile("saver.exit");
  std::vector<std::string> command = {"seat", "-", "cursor"};
  command.insert(command.end(), GetParam().cursor_command.begin(), GetParam().cursor_command.end());
  ASSERT_FALSE(session_.SwayMessage(command).empty());
  EXPECT_EQ(SaverExitCode(), 0);
  EXPECT_TRUE(AllEnded(savers));
}

TEST_F(IdleSaverDesktop, AnOutputAddedGetsItsOwnShowAndSigtermEndsEveryPart) {
  ExpectBothShows();
  const std::string third = session_.AddOutput({640, 480});
  ASSERT_EQ(third, "HEADLESS-3");
  EXPECT_TRUE(ShowsSteps(session_, Output{third, Box{1824, 0, 640, 480}}));
  const std::vector<pid_t> savers = SaverProcesses();
  EXPECT_EQ(savers.size(), 4u);
  ASSERT_EQ(kill(SaverPid(), SIGTERM), 0);
  EXPECT_EQ(SaverExitCode(), 128 + SIGTERM);
  EXPECT_TRUE(AllEnded(savers));
}

// A compositor may give an output its mode and place after announcing it (a monitor plugged in, kanshi's profile):
// the saver on an output that moves or takes another size starts again with the show of its new place.
TEST_F(IdleSaverDesktop, AnOutputThatMovesAndTakesAnotherSizeGetsTheShowOfItsNewPlace) {
  ExpectBothShows();
  const std::vector<pid_t> savers = SaverProcesses();
  ASSERT_FALSE(
      session_.SwayMessage({"output", "HEADLESS-2", "resolution", "640x480", "position", "1100", "0"}).empty());
  const Output moved{"HEADLESS-2", Box{1100, 0, 640, 480}};
  ASSERT_NE(StartDrawsFor(0, moved.place.x, moved.place.y), ShowOn(outputs_[1]).start_draws);
  EXPECT_TRUE(ShowsSteps(session_, moved));
  EXPECT_FALSE(SaverEnded()) << "ended with " << ReadFile("saver.exit");
  EXPECT_EQ(SaverProcesses().size(), savers.size());
  ASSERT_EQ(kill(SaverPid(), SIGTERM), 0);
  EXPECT_EQ(SaverExitCode(), 128 + SIGTERM);
}

// A daemon's resume command may end the saver with any of the termination signals: each ends it and the savers of its
// outputs, and it dies by that signal.
TEST(IdleSaverSignals, EachTerminationSignalEndsTheSaverAndItsOutputsSaversByThatSignal) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    SwaySession session({1024, 768});
    ASSERT_TRUE(session.Running()) << session.CompositorLog();
    const pid_t saver = session.StartClient(DAZZLE_BEADS_SAVER_BINARY);
    ASSERT_GT(saver, 0);
    ASSERT_TRUE(WaitFor([&] { return testing_support::ChildrenOf(saver).size() == 1; }, 10000))
        << session.ClientErrorOutput(saver);
    const Output output{"HEADLESS-1", Box{0, 0, 1024, 768}};
    ASSERT_TRUE(ShowsSteps(session, output)) << session.ClientErrorOutput(saver);
    const std::vector<pid_t> output_savers = testing_support::ChildrenOf(saver);
    ASSERT_EQ(kill(saver, signal_number), 0);
    const std::optional<testing_support::ProcessEnd> end = session.WaitForClientEnd(saver);
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->exited) << "exited with " << end->exit_code;
    EXPECT_EQ(end->signal_number, signal_number);
    for (pid_t output_saver : output_savers) EXPECT_TRUE(testing_support::ProcessEnded(output_saver));
  }
}

}  // namespace
