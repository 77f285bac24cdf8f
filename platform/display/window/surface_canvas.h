// The window's own framebuffer as SDL offers it (X11's shared-memory image):
// the presenters draw the scaled picture straight into it and only the
// changed rectangles are pushed to the window. A framebuffer that is not 32
// bits a pixel of 8-bit channels (15- and 16-bit screens) gets the picture
// drawn into memory beside it, and the changed rectangles converted into it.
// On X11 small pushes go in the requests themselves (x11_surface_push).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/window/window_canvas.h"
#include "platform/display/window/x11/x11_surface_push.h"

namespace platform {

class SurfaceCanvas : public WindowCanvas {
 public:
  explicit SurfaceCanvas(SDL_Window* window) : window_(window) {}

  // True when the presenters can draw into `surface`, straight or through a converted copy.
  static bool CanDrawInto(const SDL_Surface* surface);

  bool BeginFrame(int source_width, int source_height) override;
  void EndFrame(DirtyTiles& changed) override;
  void NoteWindowChange(WindowChange change) override;
  bool FrameOwed() const override { return stale_ || exposed_; }
  void ShowBlack() override;
  bool ShowsWindowSurface() const override { return true; }

 private:
  void TakeSurface(SDL_Surface* surface);
  // The window's surface when it is still the one taken, else null (SDL replaced it after a resize).
  SDL_Surface* TakenSurface() const;
  // Converts the rectangles of the picture in memory into the window's surface; false when it could not be locked.
  bool ConvertIntoSurface(const std::vector<ScreenRect>& rects);

  SDL_Window* window_;
  std::unique_ptr<X11SurfacePush> x11_push_;  // null when the window is not on X11, or before the first frame
  bool x11_push_looked_for_ = false;
  SDL_Surface* locked_ = nullptr;
  const void* taken_pixels_ = nullptr;       // the window surface's pixels when it was taken
  std::vector<uint32_t> converted_picture_;  // the picture as 32-bit pixels, when the surface holds others
  bool stale_ = true;                        // the surface must be taken again (a resize, a failed push)
  bool exposed_ = false;                     // the window must be pushed whole
};

}  // namespace platform
