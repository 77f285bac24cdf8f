// The desktop window display: one full-screen SDL window that shows the
// video state as the VGA did, delivers PC keys and keeps real time.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/display/display.h"
#include "platform/display/paced_wait.h"
#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/full_repaint_presenter.h"
#include "platform/display/render/graphics_presenter.h"
#include "platform/display/render/scaler.h"
#include "platform/display/render/text_page_rasteriser.h"
#include "platform/display/render/text_presenter.h"
#include "platform/display/window/key_translation.h"
#include "platform/display/window/open_window_display.h"
#include "platform/display/window/x11_direct_presenter.h"
#include "platform/runtime/termination_signals.h"

namespace platform {

// Every wait goes through one PacedWait; the window is the screen it paces.
class WindowDisplay : public Display, private PacedScreen {
 public:
  // Takes over a window created full screen; `display_fd` is the display connection to wait on, or -1 to let SDL wait.
  WindowDisplay(SDL_Window* window, int display_fd, const WindowDisplayOptions& options);
  ~WindowDisplay() override;

  int64_t NowNs() override;
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override;
  EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) override;
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override;
  GraphicsOffer OpenGraphicsScreen(int width, int height) override;
  void CloseGraphicsScreen() override;
  void Shutdown(const VideoState& video) override;

 private:
  // What the paced wait asks of the window.
  EndRequest PendingEnd() override;
  void CollectInput(KeyQueue& keys) override;
  bool ChangePending(const VideoState& video, int64_t now_ns) override;
  int64_t NextChangeByItselfNs(const VideoState& video, int64_t now_ns) override;
  void Present(const VideoState& video) override;
  Wake Sleep(int64_t wake_ns) override;

  bool TakeSurface();
  // Holds the desktop's screen saver and power saving off, or lets them act again.
  void HoldOffScreenSaver(bool hold);
  // Takes everything the desktop sent so far, whatever the last wake-up was.
  void CollectEvents(KeyQueue& keys);
  void PushChanges();
  void CountPresent(uint64_t requests_before, uint64_t drawn_pixels_before);
  void Close();

  TerminationSignalCatch termination_signals_;
  SDL_Window* window_;
  int display_fd_;
  WindowDisplayOptions options_;
  int64_t opened_ns_;
  KeyTranslator key_translator_;
  bool close_requested_ = false;
  bool surface_stale_ = true;
  bool closed_ = false;
  bool screen_saver_held_off_ = false;
  PacedWait pacing_;

  PixelSurface surface_;
  bool surface_must_lock_ = false;
  ScreenMode shown_mode_ = ScreenMode::kText;
  int shown_width_ = -1;
  int shown_height_ = -1;
  PictureLayout layout_;
  DirtyTiles dirty_;
  TextPresenter text_presenter_;
  GraphicsPresenter graphics_presenter_;
  FullRepaintPresenter full_repaint_presenter_;
  X11Window x11_window_;                               // no connection when the window is not on X11
  std::unique_ptr<X11DirectPresenter> x11_presenter_;  // null when the window is not on X11
  // Input may wait that a sleep on the connection's descriptor would not show: it was on the connection at the last
  // wake-up, or a present may have read it off the connection into a client-side queue.
  bool input_may_wait_ = true;
  // What the last present showed, to tell whether the video state has moved on since.
  uint64_t shown_text_generation_ = 0;
  TextPhases shown_phases_;
  uint64_t shown_palette_generation_ = 0;
  uint64_t shown_plot_count_ = 0;
  uint64_t shown_picture_epoch_ = 0;
};

}  // namespace platform
