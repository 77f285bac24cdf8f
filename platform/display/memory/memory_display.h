// A display that shows nothing: it runs on a virtual clock (or the real one,
// paced by the frame clock as a screen at 60 Hz, for pacing measurements),
// types keys from a script, and keeps what the program showed for tests to read back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/frame_clock.h"
#include "platform/display/frame_clock_wait.h"
#include "platform/display/shown_state.h"

namespace platform {

// One scripted key. It is typed once every key before it has been typed and
// its conditions hold; a key that waits for polls is typed during the show.
struct ScriptedKey {
  PcKey key;
  int64_t not_before_ns = 0;      // held back until this time on the display's clock
  uint64_t not_before_poll = 0;   // held back until the keyboard was polled this often
  bool interrupt_signal = false;  // raises SIGINT instead of typing a key
  bool snapshot_before = false;   // records the video state just before it is typed
};

struct MemoryDisplayOptions {
  bool real_clock = false;           // sleep for real, on the frame clock, instead of advancing a virtual clock
  size_t pause_log_limit = 100'000;  // pauses recorded one by one; later ones only counted
};

// The text page and cursor as shown at one moment.
struct TextScreen {
  std::array<TextCell, kTextCellCount> cells{};
  int cursor_column = 0;
  int cursor_row = 0;
};

// A graphics open as the program asked for it and as the display answered.
struct GraphicsOpenRecord {
  int width;
  int height;
  GraphicsOffer offer;
};

// Exit code with which the display ends the program when the program waits
// for a key that the script will never type.
constexpr int kScriptExhaustedExitCode = 254;

class MemoryDisplay : public Display, private FrameClockScreen {
 public:
  explicit MemoryDisplay(std::vector<ScriptedKey> script, MemoryDisplayOptions options = {});

  int64_t NowNs() override;
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override;
  EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) override;
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override;
  GraphicsOffer OpenGraphicsScreen(int width, int height) override;
  void CloseGraphicsScreen() override;
  void Shutdown(const VideoState& video) override;
  uint16_t TextWriteResult() override { return text_write_result_; }

  // Makes the next graphics open fail as on a display without 256 colours.
  void FailNextGraphicsOpen() { fail_next_open_ = true; }
  // Offers no graphics size but 320x200 from now on (or every size again).
  void OfferOnlyLowResolution(bool only) { only_low_resolution_ = only; }
  // Refuses every text write from now on with the I/O error `io_error` (0 takes them again).
  void RefuseTextWrites(uint16_t io_error) { text_write_result_ = io_error; }

  // The screen each time the program waited for a key, in order.
  const std::vector<TextScreen>& KeyWaitScreens() const { return key_wait_screens_; }
  // Video states recorded before keys marked snapshot_before, in order.
  const std::vector<VideoState>& Snapshots() const { return snapshots_; }
  // The first pause_log_limit pauses, in nanoseconds, in order.
  const std::vector<int64_t>& PauseLengthsNs() const { return pause_lengths_ns_; }
  // Every graphics open, in order.
  const std::vector<GraphicsOpenRecord>& GraphicsOpens() const { return graphics_opens_; }
  // How often the keyboard was polled without waiting (once a show step).
  uint64_t PollCount() const { return poll_count_; }
  // Clock time of the first and the latest poll.
  int64_t FirstPollNs() const { return first_poll_ns_; }
  int64_t LatestPollNs() const { return latest_poll_ns_; }
  // Sum of every pause asked for, in nanoseconds, and how many there were.
  int64_t RequestedPauseTotalNs() const { return requested_pause_total_ns_; }
  uint64_t PauseCount() const { return pause_count_; }
  // The state given to Shutdown, when the program has ended.
  bool HasShutDown() const { return shut_down_; }
  const VideoState& FinalState() const { return final_state_; }

 private:
  bool NextKeyDue(int64_t at_ns) const;
  // Returns true when it stopped at an interrupt signal, so that the key 3
  // it stands for is queued before any key scripted after it.
  bool TypeDueKeys(const VideoState& video, int64_t at_ns, KeyQueue& keys);

  // The real clock's screen, which draws nothing: its frames only pace the waits.
  int64_t WallNowNs() override;
  EndRequest PendingEnd() override { return {}; }
  bool ChangePending(const VideoState&, int64_t) override { return false; }
  int64_t NextChangeByItselfNs(const VideoState&, int64_t) const override { return -1; }
  void Present(const VideoState&) override {}
  void CollectInput(KeyQueue& keys) override;
  SleepWake Sleep(int64_t wake_ns, bool for_key) override;

  // A monitor's usual refresh rate: the frames a real screen would show the show at.
  static constexpr int64_t kFramePeriodNs = 1'000'000'000 / 60;

  std::vector<ScriptedKey> script_;
  size_t next_key_ = 0;
  MemoryDisplayOptions options_;
  int64_t virtual_now_ns_ = 0;
  int64_t clock_origin_ns_ = 0;
  bool fail_next_open_ = false;
  bool only_low_resolution_ = false;
  uint16_t text_write_result_ = 0;
  int64_t last_deadline_ns_ = -1;
  FrameClock frame_clock_{kFramePeriodNs};
  ShownState shown_;
  const VideoState* waiting_video_ = nullptr;  // the state the real clock's wait shows, for the keys' snapshots
  bool interrupted_ = false;                   // a scripted interrupt was raised during the real clock's wait

  std::vector<TextScreen> key_wait_screens_;
  std::vector<VideoState> snapshots_;
  std::vector<int64_t> pause_lengths_ns_;
  std::vector<GraphicsOpenRecord> graphics_opens_;
  uint64_t poll_count_ = 0;
  int64_t first_poll_ns_ = 0;
  int64_t latest_poll_ns_ = 0;
  int64_t requested_pause_total_ns_ = 0;
  uint64_t pause_count_ = 0;
  bool shut_down_ = false;
  VideoState final_state_;
};

}  // namespace platform
