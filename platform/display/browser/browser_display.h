// The web page display: the program, built to WebAssembly, draws into a
// picture in its own memory that the page copies to its canvas; pauses
// suspend the program (Asyncify) until the animation frame that shows their end.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/frame_clock.h"
#include "platform/display/frame_clock_wait.h"
#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/graphics_presenter.h"
#include "platform/display/render/pixel_surface.h"
#include "platform/display/render/scaler.h"
#include "platform/display/render/text_presenter.h"
#include "platform/display/shown_state.h"

namespace platform {

class BrowserDisplay : public Display, private FrameClockScreen {
 public:
  BrowserDisplay();

  int64_t NowNs() override;
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override;
  EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) override;
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override;
  GraphicsOffer OpenGraphicsScreen(int width, int height) override;
  void CloseGraphicsScreen() override;
  void Shutdown(const VideoState& video) override;

  // Stands still at the current step, the picture shown and the page's frames going on, until `asked` turns false;
  // then takes the keys typed meanwhile into `keys`.
  void HoldWhile(const VideoState& video, const std::function<bool()>& asked, KeyQueue& keys);

 private:
  static constexpr int64_t kNoDeadline = -1;

  // The frame clock follows the page's animation frames; their period, for the horizon, as on most screens.
  static constexpr int64_t kFramePeriodNs = 1'000'000'000 / 60;

  // The page's clock.
  int64_t WallNowNs() override;
  // The page never asks the program to end: it ends with the page.
  EndRequest PendingEnd() override { return {}; }
  bool ChangePending(const VideoState& video, int64_t clock_ns) override;
  int64_t NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const override;
  // Draws what changed into the picture and hands it to the page's canvas.
  void Present(const VideoState& video) override;
  // Takes the keys the page queued.
  void CollectInput(KeyQueue& keys) override;
  void AskForFrame() override { frame_asked_ = true; }
  // Suspends the program until the animation frame asked for or at `wake_ns`, or a key with `for_key`.
  SleepWake Sleep(int64_t wake_ns, bool for_key) override;
  // Gives the page a frame when the program has not slept for one.
  void WaitEnds() override;
  // Suspends the program until the animation frame at `until_ms` of the page's clock (negative: none), a key (with
  // `wake_on_key`) or a move of the page's hold.
  void PageSleep(double until_ms, bool wake_on_key);
  // Hands the page the last screen in each of its blink and cursor phases, to keep showing after the end.
  void KeepLastScreen(const VideoState& video);

  // The program's clock: the page's, moved on to each deadline that the next frame stands for, so that one wake of
  // the program a frame does all the frame shows instead of one wake a pause.
  FrameClock frame_clock_{kFramePeriodNs};
  int64_t awake_since_ns_ = 0;  // on the page's clock: when the program last woke
  bool frame_asked_ = false;    // the wait goes on at the next animation frame
  int64_t opened_ns_ = 0;       // the text screen's blink and cursor cycles count from here
  std::vector<uint32_t> pixels_;
  PixelSurface surface_;
  // What the canvas shows, and the background flash it owes.
  ShownState shown_;
  PictureLayout layout_;
  DirtyTiles dirty_;
  TextPresenter text_presenter_;
  GraphicsPresenter graphics_presenter_;
};

}  // namespace platform
