// Outputs that change under the saver, on a sway nested in another, whose
// outputs are windows of the host that can be closed as monitors are
// unplugged and hidden as monitors that show nothing: an unplugged output's
// saver goes with it, the last one gone ends the saver with 0, and an output
// that shows nothing gets no frames, so its saver sleeps until it shows again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "app/saver/saver_options.h"
#include "app/saver/start_point.h"
#include "tests/saver/program/shown_sequence.h"
#include "tests/support/child_processes.h"
#include "tests/wayland/sway_session.h"

namespace {

using saver_e2e::ExpectedShow;
using saver_e2e::StepsShown;
using testing_support::Box;
using testing_support::ProcessEnd;
using testing_support::Screenshot;
using testing_support::WaitFor;
using testing_support::WakeUps;
using wayland_e2e::InsideHost;
using wayland_e2e::OutputInfo;
using wayland_e2e::SwaySession;

constexpr int kShowTimeoutMs = 15000;

// The show steps `output` shows of the saver's show there, once at least `at_least` of them; nothing otherwise.
std::optional<uint64_t> StepsShownOn(const SwaySession& session, const OutputInfo& output, uint64_t at_least) {
  const ExpectedShow expected{LargestModeFitting(output.rect.width), StartDrawsFor(0, output.rect.x, output.rect.y),
                              Box{0, 0, output.rect.width, output.rect.height}};
  std::optional<uint64_t> steps;
  session.WaitForScreen(
      output.name,
      [&](const Screenshot& shot) {
        steps = StepsShown(shot, expected, 200000);
        return steps && *steps >= at_least;
      },
      kShowTimeoutMs);
  return steps && *steps >= at_least ? steps : std::nullopt;
}

std::optional<OutputInfo> OutputNamed(const SwaySession& session, const std::string& name) {
  for (const OutputInfo& output : session.Outputs()) {
    if (output.name == name) return output;
  }
  return std::nullopt;
}

// The wake-ups of `process` over one second.
long WakeUpsInASecond(pid_t process) {
  const uint64_t before = WakeUps(process);
  usleep(1'000'000);
  return static_cast<long>(WakeUps(process) - before);
}

class NestedDesktop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Running()) << host_.CompositorLog();
    ASSERT_TRUE(session_.Running()) << session_.CompositorLog();
  }

  SwaySession host_{{1280, 1024}};
  SwaySession session_{InsideHost{host_}};
};

TEST_F(NestedDesktop, AnUnpluggedOutputLosesItsSaverAndTheLastOneGoneEndsTheSaverWithZero) {
  const std::string second = session_.AddOutputInsideHost();
  ASSERT_FALSE(second.empty()) << session_.CompositorLog();
  const std::vector<OutputInfo> outputs = session_.Outputs();
  ASSERT_EQ(outputs.size(), 2u);
  const pid_t saver = session_.StartClient(DAZZLE_BEADS_SAVER_BINARY);
  ASSERT_GT(saver, 0);
  for (const OutputInfo& output : outputs) {
    EXPECT_TRUE(StepsShownOn(session_, output, 20)) << output.name << ": " << session_.ClientErrorOutput(saver);
  }
  ASSERT_EQ(testing_support::ChildrenOf(saver).size(), 2u);

  ASSERT_TRUE(session_.RemoveOutput(second));
  EXPECT_TRUE(WaitFor([&] { return testing_support::ChildrenOf(saver).size() == 1; }, 5000));
  EXPECT_FALSE(session_.WaitForClientEnd(saver, 500)) << "one output is left to cover";
  EXPECT_TRUE(StepsShownOn(session_, outputs.front(), 40));

  ASSERT_TRUE(session_.RemoveOutput(outputs.front().name));
  const std::optional<ProcessEnd> end = session_.WaitForClientEnd(saver);
  ASSERT_TRUE(end) << "the saver still runs with no output left";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, 0) << session_.ClientErrorOutput(saver);
}

TEST_F(NestedDesktop, AnOutputThatShowsNothingGetsNoFramesAndItsSaverSleepsUntilItShowsAgain) {
  const std::string output_name = session_.Outputs().front().name;
  const pid_t saver = session_.StartClient(DAZZLE_BEADS_SAVER_BINARY, {"--output", output_name});
  ASSERT_GT(saver, 0);
  const std::optional<OutputInfo> output = OutputNamed(session_, output_name);
  ASSERT_TRUE(output);
  const std::optional<uint64_t> steps_before = StepsShownOn(session_, *output, 20);
  ASSERT_TRUE(steps_before) << session_.ClientErrorOutput(saver);
  EXPECT_GT(WakeUpsInASecond(saver), 20) << "a saver that is seen draws its frames";

  // The output's window goes to a workspace of the host that nobody sees: sway sends it no frames, nor it the saver.
  const std::string window = "[title=\"^wlroots - " + output_name + "$\"]";
  ASSERT_FALSE(host_.SwayMessage({window, "move", "to", "workspace", "9"}).empty());
  EXPECT_TRUE(WaitFor([&] { return WakeUpsInASecond(saver) <= 1; }, 10000))
      << "it still wakes " << WakeUpsInASecond(saver) << " times a second";
  EXPECT_FALSE(session_.WaitForClientEnd(saver, 0));

  ASSERT_FALSE(host_.SwayMessage({window, "move", "to", "workspace", "1"}).empty());
  EXPECT_TRUE(StepsShownOn(session_, *output, *steps_before + 1)) << "the show does not go on where it stood";
  EXPECT_GT(WakeUpsInASecond(saver), 20);
}

}  // namespace
