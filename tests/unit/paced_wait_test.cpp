// The paced wait on a virtual clock, against a screen whose connection works
// as Xlib's does: a key read off the connection by a present must still end a
// key wait at once, and the frame, deadline and cost rules hold.
#include "platform/display/paced_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

using platform::KeyQueue;
using platform::PacedScreen;
using platform::PacedWait;
using platform::VideoState;

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kFramePeriodNs = 16 * kMs;
constexpr int kSleptForEverExitCode = 99;

enum class Input { kKey, kExpose, kSignal };

struct Arrival {
  int64_t at_ns;
  Input input;
};

// Input arrives on the socket, where a sleep sees it. Collecting reads the socket into the client's queue and takes
// everything there; a present makes a round trip that reads the socket into the client's queue too, and leaves it
// there, as a reply that comes with events does.
class ConnectionScreen : public PacedScreen {
 public:
  int64_t now_ns = 0;
  int64_t present_cost_ns = 1 * kMs;
  int64_t changes_by_itself_every_ns = -1;  // a blink, or -1 for none
  std::deque<Arrival> on_the_way;           // by time
  std::vector<int64_t> present_starts_ns;
  bool slept_for_ever = false;

  int64_t NowNs() override {
    Arrive();
    return now_ns;
  }
  platform::EndRequest PendingEnd() override {
    // A sleep with no end and nothing to come would hang the test: it ends the wait instead, and fails it.
    if (slept_for_ever) return platform::EndRequest{true, kSleptForEverExitCode, 0};
    return {};
  }
  void CollectInput(KeyQueue& keys) override {
    ReadSocket();
    for (const Input input : client_queue_) {
      if (input == Input::kKey) keys.push_back(platform::CharacterKey('k'));
      if (input == Input::kExpose) repaint_needed_ = true;
    }
    client_queue_.clear();
  }
  bool ChangePending(const VideoState& video, int64_t at_ns) override {
    return repaint_needed_ || video.text_generation != shown_generation_ || PhaseAt(at_ns) != shown_phase_;
  }
  int64_t NextChangeByItselfNs(const VideoState& /*video*/, int64_t at_ns) override {
    if (changes_by_itself_every_ns < 0) return -1;
    return (PhaseAt(at_ns) + 1) * changes_by_itself_every_ns;
  }
  void Present(const VideoState& video) override {
    present_starts_ns.push_back(now_ns);
    shown_generation_ = video.text_generation;
    shown_phase_ = PhaseAt(now_ns);
    repaint_needed_ = false;
    now_ns += present_cost_ns;
    ReadSocket();
  }
  Wake Sleep(int64_t wake_ns) override {
    Arrive();
    if (!socket_.empty()) return SocketWake();
    const int64_t next_arrival_ns = on_the_way.empty() ? -1 : on_the_way.front().at_ns;
    if (wake_ns < 0 && next_arrival_ns < 0) {
      slept_for_ever = true;
      return Wake::kDeadline;
    }
    if (next_arrival_ns >= 0 && (wake_ns < 0 || next_arrival_ns < wake_ns)) {
      now_ns = std::max(now_ns, next_arrival_ns);
      Arrive();
      return SocketWake();
    }
    now_ns = std::max(now_ns, wake_ns);
    return Wake::kDeadline;
  }

  // Marks the screen as showing `video` at time 0, as after an earlier wait.
  void Shows(const VideoState& video) { shown_generation_ = video.text_generation; }

 private:
  int64_t PhaseAt(int64_t at_ns) const {
    return changes_by_itself_every_ns < 0 ? 0 : at_ns / changes_by_itself_every_ns;
  }
  void Arrive() {
    while (!on_the_way.empty() && on_the_way.front().at_ns <= now_ns) {
      socket_.push_back(on_the_way.front().input);
      on_the_way.pop_front();
    }
  }
  void ReadSocket() {
    Arrive();
    client_queue_.insert(client_queue_.end(), socket_.begin(), socket_.end());
    socket_.clear();
  }
  Wake SocketWake() {
    // A signal's wake-up byte is read by the sleep itself; the rest stays for collecting.
    const auto signal = std::find(socket_.begin(), socket_.end(), Input::kSignal);
    if (signal == socket_.end()) return Wake::kActivity;
    socket_.erase(signal);
    return Wake::kSignal;
  }

  std::deque<Input> socket_;
  std::deque<Input> client_queue_;
  bool repaint_needed_ = false;
  uint64_t shown_generation_ = 0;
  int64_t shown_phase_ = 0;
};

struct KeyAfterExposeCase {
  const char* name;
  int64_t deadline_ns;
};

TEST(PacedWait, AKeyThatAPresentReadOffTheConnectionEndsTheKeyWaitAtOnce) {
  // The expose asks for a present; the key arrives while that present's round trip reads the connection.
  const KeyAfterExposeCase cases[] = {
      {"key wait", PacedWait::kNoDeadline},
      {"last screen shown for 3 s", 3000 * kMs},
  };
  for (const KeyAfterExposeCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    ConnectionScreen screen;
    VideoState video;
    screen.Shows(video);
    screen.on_the_way = {{0, Input::kExpose}, {screen.present_cost_ns / 2, Input::kKey}};
    PacedWait pacing(kFramePeriodNs);
    KeyQueue keys;
    const platform::EndRequest end = pacing.Wait(screen, video, test_case.deadline_ns, true, keys);
    EXPECT_FALSE(end.requested) << "the wait slept with the key in the client's queue";
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(screen.present_starts_ns, std::vector<int64_t>{0}) << "the expose was not answered by one present";
    EXPECT_LE(screen.now_ns, 2 * screen.present_cost_ns) << "the key waited for the deadline";
  }
}

TEST(PacedWait, APassedDeadlineCollectsKeysAndDrawsOnlyAnOverdueChange) {
  ConnectionScreen screen;
  VideoState video;
  PacedWait pacing(kFramePeriodNs);
  KeyQueue keys;
  ++video.text_generation;
  pacing.Wait(screen, video, 1 * kMs, false, keys);  // shows the first screen at 0
  ASSERT_EQ(screen.present_starts_ns.size(), 1u);

  ++video.text_generation;
  screen.now_ns = 2 * kMs;
  screen.on_the_way = {{2 * kMs, Input::kKey}};
  pacing.Wait(screen, video, 2 * kMs, false, keys);
  EXPECT_EQ(screen.present_starts_ns.size(), 1u) << "a change shown on no frame for less than a period was drawn";
  EXPECT_EQ(keys.size(), 1u) << "the keys typed meanwhile were not collected";
  EXPECT_EQ(screen.now_ns, 2 * kMs) << "a passed deadline took time";

  screen.now_ns = 2 * kMs + kFramePeriodNs + 1;
  pacing.Wait(screen, video, screen.now_ns, false, keys);
  EXPECT_EQ(screen.present_starts_ns.size(), 2u) << "an overdue change was not drawn";
  pacing.Wait(screen, video, screen.now_ns, false, keys);
  EXPECT_EQ(screen.present_starts_ns.size(), 2u) << "the overdue change was drawn twice";
}

TEST(PacedWait, ShortPausesWithAChangeEachShowItAtMostOnceAFramePeriodAndNeverLate) {
  ConnectionScreen screen;
  screen.present_cost_ns = kMs / 10;
  VideoState video;
  PacedWait pacing(kFramePeriodNs);
  KeyQueue keys;
  std::vector<int64_t> change_times_ns;
  while (screen.now_ns < 1000 * kMs) {
    ++video.text_generation;  // a step of the show, then a pause of 3 ms
    change_times_ns.push_back(screen.now_ns);
    const int64_t deadline_ns = screen.now_ns + 3 * kMs;
    while (screen.now_ns < deadline_ns) pacing.Wait(screen, video, deadline_ns, false, keys);
    EXPECT_EQ(screen.now_ns, deadline_ns) << "a pause was lengthened";
  }
  const std::vector<int64_t>& presents = screen.present_starts_ns;
  ASSERT_GE(presents.size(), 2u);
  for (size_t place = 1; place < presents.size(); ++place) {
    EXPECT_GE(presents[place] - presents[place - 1], kFramePeriodNs) << "two presents within one frame period";
  }
  // Every change reaches the screen by the end of the first pause that starts after its frame is due.
  for (const int64_t change_ns : change_times_ns) {
    const auto shown = std::lower_bound(presents.begin(), presents.end(), change_ns);
    if (shown == presents.end()) continue;  // the last changes of the run
    EXPECT_LE(*shown - change_ns, kFramePeriodNs + 3 * kMs) << "a change waited longer than a frame";
  }
}

TEST(PacedWait, APresentThatWouldNotFitBeforeTheDeadlineWaitsForOneWithRoom) {
  ConnectionScreen screen;
  screen.present_cost_ns = 5 * kMs;
  VideoState video;
  PacedWait pacing(kFramePeriodNs);
  KeyQueue keys;
  ++video.text_generation;
  pacing.Wait(screen, video, 6 * kMs, false, keys);  // the first present teaches the cost
  ASSERT_EQ(pacing.PresentCostEstimateNs(), 5 * kMs);

  ++video.text_generation;
  screen.now_ns = 20 * kMs;
  pacing.Wait(screen, video, 22 * kMs, false, keys);
  EXPECT_EQ(screen.present_starts_ns.size(), 1u) << "a 5 ms present was started in a 2 ms pause";
  EXPECT_EQ(screen.now_ns, 22 * kMs);
  pacing.Wait(screen, video, 32 * kMs, false, keys);
  EXPECT_EQ(screen.present_starts_ns.size(), 2u) << "a pause with room did not show the change";
  EXPECT_EQ(screen.now_ns, 32 * kMs);
}

TEST(PacedWait, AKeyWaitShowsEachChangeByItselfAtItsMomentAndEndsOnTheKey) {
  ConnectionScreen screen;
  screen.changes_by_itself_every_ns = 100 * kMs;  // the cursor's blink
  screen.on_the_way = {{350 * kMs, Input::kKey}};
  VideoState video;
  ++video.text_generation;  // the first screen
  PacedWait pacing(kFramePeriodNs);
  KeyQueue keys;
  pacing.Wait(screen, video, PacedWait::kNoDeadline, true, keys);
  EXPECT_EQ(screen.present_starts_ns, (std::vector<int64_t>{0, 100 * kMs, 200 * kMs, 300 * kMs}));
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_EQ(screen.now_ns, 350 * kMs);
}

TEST(PacedWait, APauseKeepsTheKeysTypedDuringItAndASignalEndsItEarly) {
  ConnectionScreen screen;
  VideoState video;
  PacedWait pacing(kFramePeriodNs);
  KeyQueue keys;
  screen.on_the_way = {{10 * kMs, Input::kKey}, {30 * kMs, Input::kSignal}};
  const platform::EndRequest end = pacing.Wait(screen, video, 100 * kMs, false, keys);
  EXPECT_FALSE(end.requested);
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_EQ(screen.now_ns, 30 * kMs) << "the signal did not end the pause early";
  pacing.Wait(screen, video, 100 * kMs, false, keys);
  EXPECT_EQ(screen.now_ns, 100 * kMs) << "the pause ended before its deadline";
  EXPECT_EQ(keys.size(), 1u);
}

}  // namespace
