// The web page display: the program, built to WebAssembly, draws into a
// picture in its own memory that the page copies to its canvas; pauses
// suspend the program (Asyncify) until the animation frame that shows their end.
#pragma once

#include <cstdint>
#include <functional>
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

  // Stands still at the current step, the picture shown and the page's frames going on, until `asked` turns false;
  // then takes the keys typed meanwhile into `keys`.
  void HoldWhile(const VideoState& video, const std::function<bool()>& asked, KeyQueue& keys);

 private:
  static constexpr int64_t kNoDeadline = -1;

  // Draws what changed into the picture and hands it to the page's canvas.
  void Present(const VideoState& video);
  void TakeKeys(KeyQueue& keys);
  // The one wait loop: until `deadline_ns` (kNoDeadline: none) or, with `until_key`, a key.
  void Wait(const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys);
  // Presents, then suspends the program until the frame whose horizon reaches `until_ms` (negative: none), a key
  // (with `wake_on_key`) or a move of the page's hold.
  void Sleep(const VideoState& video, double until_ms, bool wake_on_key);
  // The first moment after `now_ns` at which the text page looks different by itself, or kNoDeadline.
  int64_t NextTextChangeNs(const VideoState& video, int64_t now_ns) const;
  // Hands the page the last screen in each of its blink and cursor phases, to keep showing after the end.
  void KeepLastScreen(const VideoState& video);

  // The program's clock: the page's, moved on to each deadline that the next frame stands for, so that one wake of
  // the program a frame does all the frame shows instead of one wake a pause.
  int64_t clock_ns_ = 0;
  int64_t awake_since_ns_ = 0;  // on the page's clock: when the program last woke
  int64_t opened_ns_ = 0;       // the text screen's blink and cursor cycles count from here
  std::vector<uint32_t> pixels_;
  PixelSurface surface_;
  ScreenMode shown_mode_ = ScreenMode::kText;
  int shown_width_ = -1;
  int shown_height_ = -1;
  PictureLayout layout_;
  DirtyTiles dirty_;
  TextPresenter text_presenter_;
  GraphicsPresenter graphics_presenter_;
};

}  // namespace platform
