// The window's own framebuffer as SDL offers it (X11's shared-memory image):
// the presenters draw the scaled picture straight into it and only the
// changed rectangles are pushed to the window.
#pragma once

#include "platform/display/window/window_canvas.h"

namespace platform {

class SurfaceCanvas : public WindowCanvas {
 public:
  explicit SurfaceCanvas(SDL_Window* window) : window_(window) {}

  bool BeginFrame(int source_width, int source_height) override;
  void EndFrame(DirtyTiles& changed) override;
  void NoteWindowChange(WindowChange change) override;
  bool FrameOwed() const override { return stale_ || exposed_; }
  void ShowBlack() override;
  bool ShowsWindowSurface() const override { return true; }

 private:
  void TakeSurface(SDL_Surface* surface);

  SDL_Window* window_;
  SDL_Surface* locked_ = nullptr;
  bool stale_ = true;     // the surface must be taken again (a resize, a failed push)
  bool exposed_ = false;  // the window must be pushed whole
};

}  // namespace platform
