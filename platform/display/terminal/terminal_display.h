// The display on the terminal the program was started from: the text page
// on the main screen, graphics on the alternate screen, keys from the
// keyboard, and the terminal given back exactly as found at the end.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/frame_clock.h"
#include "platform/display/frame_clock_wait.h"
#include "platform/display/shown_state.h"
#include "platform/display/terminal/key_decoder.h"
#include "platform/display/terminal/output_queue.h"
#include "platform/display/terminal/screen_handover.h"
#include "platform/display/terminal/terminal_capabilities.h"
#include "platform/display/terminal/terminal_graphics_presenter.h"
#include "platform/display/terminal/terminal_query.h"
#include "platform/display/terminal/terminal_size.h"
#include "platform/display/terminal/terminal_text_presenter.h"
#include "platform/runtime/termination_signals.h"

namespace platform {

// What went to the terminal, for benchmarks.
struct TerminalOutputStatistics {
  uint64_t bytes_written = 0;
  uint64_t graphics_frames_written = 0;
  uint64_t graphics_frames_dropped = 0;  // due while the terminal was still taking the previous frame
};

class TerminalDisplay : public Display, private FrameClockScreen {
 public:
  // The terminal's frame period, for the text page and the picture alike: 30 frames a second, which a terminal
  // takes at the show's largest size.
  static constexpr int64_t kFramePeriodNs = 1'000'000'000 / 30;
  // Opens the controlling terminal and takes it over, asking it what its environment leaves open, as long as
  // kAnswerWaitVariable says; nullptr when the process has none.
  static std::unique_ptr<TerminalDisplay> Open();
  // Takes over `tty_fd`, a non-blocking terminal found with `found_settings`, known to have `capabilities`.
  TerminalDisplay(int tty_fd, const termios& found_settings, TerminalCapabilities capabilities);
  // Takes over `tty_fd` likewise and asks the terminal what `environment` leaves open, waiting for the answers at
  // most as long as `waits` says.
  TerminalDisplay(int tty_fd, const termios& found_settings, const TerminalEnvironment& environment,
                  const AnswerWaits& waits = AnswerWaits{});
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  int64_t NowNs() override;
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override;
  EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) override;
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override;
  GraphicsOffer OpenGraphicsScreen(int width, int height) override;
  void CloseGraphicsScreen() override;
  void Shutdown(const VideoState& video) override;

  // Output counted since the display opened.
  TerminalOutputStatistics OutputStatistics() const;
  // What the display judged the terminal to have.
  const TerminalCapabilities& Capabilities() const { return capabilities_; }
  // From now on shows the picture only: the main screen is never written and the cursor is given back where it was
  // found, so the terminal looks as before once the program ends (a screen saver's display).
  void ShowPictureOnly();
  // The terminal's size in cells.
  TerminalSize Size() const { return size_; }
  // For benchmarks: writes the picture in `encoding` from the next frame on.
  void SetGraphicsEncoding(GraphicsEncoding encoding) { graphics_presenter_.SetEncoding(encoding); }

 private:
  // Raw settings, signal handlers and input modes: what every way of opening does first.
  void TakeOver();
  // Sends the start-up queries for `environment` and reads the answers; returns them.
  TerminalAnswers AskTerminal(const TerminalEnvironment& environment);
  // Reads what the terminal sends until the answers are complete or `deadline_ns` passed; keys typed meanwhile are
  // kept for the first read of keys.
  void ReadAnswers(int64_t deadline_ns, TerminalAnswers& answers);
  // Decodes what the terminal sent: keys to `keys`, answers to `answers`; notes when the answers are complete.
  void SortEvents(int64_t now_ns, KeyQueue& keys, TerminalAnswers& answers);
  // Makes `capabilities` the terminal's: presenters and key decoder built for them, the keyboard modes set.
  void UseCapabilities(const TerminalCapabilities& capabilities);
  // Waits until `deadline_ns`, or with a negative deadline until a key is typed.
  EndRequest Wait(const VideoState& video, int64_t deadline_ns, KeyQueue& keys);
  int64_t WallNowNs() override;
  // A hang-up or a failed write ends the wait as the screen gone; else the signals' end, if any.
  EndRequest PendingEnd() override;
  bool ChangePending(const VideoState& video, int64_t clock_ns) override;
  // The terminal blinks and shows its cursor itself: the picture never changes by itself.
  int64_t NextChangeByItselfNs(const VideoState& /*video*/, int64_t /*clock_ns*/) const override { return -1; }
  bool OutputReady(const VideoState& video) override;
  // Appends what changed to the output queue, with one frame.
  void Present(const VideoState& video) override;
  void SendOutput() override;
  void CollectInput(KeyQueue& keys) override;
  // Sleeps on the terminal for keys, and for room to write while output waits; a key sequence's deadline wakes it.
  SleepWake Sleep(int64_t wake_ns, bool for_key) override;
  // Acts on signals that arrived; returns the end they ask for, if any.
  EndRequest TakeSignals();
  // Reads and decodes typed keys without waiting; false when the terminal has gone.
  bool ReadKeys(int64_t now_ns, KeyQueue& keys);
  // True when `video` is shown on the graphics screen, false for the text page.
  bool ShowsGraphics(const VideoState& video) const;
  void UpdateEmergencyRestore(const HandBackPlace& place, bool force = false);
  EndRequest Vanished();

  int tty_fd_;
  // Caught before anything is changed that must be given back.
  TerminationSignalCatch termination_signals_;
  termios found_settings_;
  termios raw_settings_;
  TerminalCapabilities capabilities_;
  TerminalSize size_;
  OutputQueue output_;
  KeyDecoder decoder_;
  TerminalTextPresenter text_presenter_;
  TerminalGraphicsPresenter graphics_presenter_;

  FrameClock frame_clock_{kFramePeriodNs};
  ShownState shown_;

  bool graphics_screen_open_ = false;
  bool graphics_whole_needed_ = true;
  bool text_whole_needed_ = true;
  bool vanished_ = false;
  bool shut_down_ = false;
  bool picture_only_ = false;
  std::string frame_bytes_;  // the frame being made, kept to reuse its storage
  HandBackPlace restore_place_;
  bool restore_on_alternate_ = false;
  // The start-up queries are out and their last answer has not come yet.
  bool answers_outstanding_ = false;
  int64_t queries_sent_ns_ = 0;
  AnswerWaits answer_waits_;
  KeyQueue early_keys_;                // typed while the start-up waited for answers
  std::vector<TerminalEvent> events_;  // the events being sorted, kept to reuse their storage
  uint64_t graphics_frames_written_ = 0;
};

}  // namespace platform
