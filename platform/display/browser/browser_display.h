// The web page display: the program, built to WebAssembly, draws into a
// picture in its own memory that the page copies to a canvas on animation
// frames; pauses suspend the program (Asyncify) while the page runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/graphics_presenter.h"
#include "platform/display/render/pixel_surface.h"
#include "platform/display/render/scaler.h"
#include "platform/display/render/text_presenter.h"

namespace platform {

class BrowserDisplay : public Display {
 public:
  BrowserDisplay();

  int64_t NowNs() override;
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override;
  EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) override;
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override;
  GraphicsOffer OpenGraphicsScreen(int width, int height) override;
  void CloseGraphicsScreen() override;
  void Shutdown(const VideoState& video) override;

 private:
  static constexpr int64_t kNoDeadline = -1;

  // Draws what changed into the picture and tells the page, whose next animation frame shows it.
  void Present(const VideoState& video);
  void TakeKeys(KeyQueue& keys);
  // The one wait loop: until `deadline_ns` (kNoDeadline: none) or, with `until_key`, a key.
  void Wait(const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys);
  // Stands still at the current step while the page asks for it.
  void HoldWhileAsked(const VideoState& video, KeyQueue& keys);
  // The first moment after `now_ns` at which the text page looks different by itself, or kNoDeadline.
  int64_t NextTextChangeNs(const VideoState& video, int64_t now_ns) const;
  // Hands the page the last screen in each of its blink and cursor phases, to keep showing after the end.
  void KeepLastScreen(const VideoState& video);
  void PublishCounters();

  int64_t opened_ns_;  // the text screen's blink and cursor cycles count from here
  std::vector<uint32_t> pixels_;
  PixelSurface surface_;
  ScreenMode shown_mode_ = ScreenMode::kText;
  int shown_width_ = -1;
  int shown_height_ = -1;
  PictureLayout layout_;
  DirtyTiles dirty_;
  TextPresenter text_presenter_;
  GraphicsPresenter graphics_presenter_;

  // The show's progress as the page reads it: a step is one look at the keyboard during the show.
  uint64_t steps_ = 0;
  uint64_t pauses_ = 0;
  int64_t requested_pause_ns_ = 0;
  int64_t last_deadline_ns_ = kNoDeadline;
};

}  // namespace platform
