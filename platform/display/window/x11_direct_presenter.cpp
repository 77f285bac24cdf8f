// The surface is left behind while changes go straight to the window, and
// brought up to date whole only when it is pushed: converting thousands of
// scattered pixels into it on every palette change was most of the program's
// work, and nothing shows the surface between pushes.
#include "platform/display/window/x11_direct_presenter.h"

#include <SDL_syswm.h>

namespace platform {

std::unique_ptr<X11DirectPresenter> X11DirectPresenter::ForWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  // SDL pushes its surface on this same connection, so pushes and painting reach the server in the order made.
  return std::make_unique<X11DirectPresenter>(info.info.x11.display, info.info.x11.window);
}

X11DirectPresenter::X11DirectPresenter(::Display* connection, ::Window window)
    : connection_(connection), canvas_(connection, window) {}

void X11DirectPresenter::Invalidate() {
  presenter_.Invalidate();
  surface_behind_ = true;
}

bool X11DirectPresenter::Present(const VideoState& video, const PixelSurface& surface, const PictureLayout& layout,
                                 DirtyTiles& changed) {
  if (!canvas_.Usable() || !DirectPresenter::CanDraw(layout)) return false;
  const bool push_coming = !changed.Empty();
  const DirectPresenter::Outcome outcome = presenter_.Present(video, layout, push_coming ? nullptr : &canvas_);
  if (outcome == DirectPresenter::Outcome::kDrawn) {
    surface_behind_ = true;
    canvas_.Flush();
  } else if (outcome == DirectPresenter::Outcome::kRepaintWhole || (push_coming && surface_behind_)) {
    full_repaint_.Present(video, surface, layout, changed);
    surface_behind_ = false;
  }
  return true;
}

}  // namespace platform
