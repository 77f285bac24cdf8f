// The surface is left behind while changes go straight to the window, and
// brought up to date whole only when it is pushed: converting thousands of
// scattered pixels into it on every palette change was most of the program's
// work, and nothing shows the surface between pushes.
#include "platform/display/window/x11/x11_direct_presenter.h"

namespace platform {

X11DirectPresenter::X11DirectPresenter(const X11Window& window) : canvas_(window.connection, window.window) {}

void X11DirectPresenter::Invalidate() {
  presenter_.Invalidate();
  surface_behind_ = true;
  layout_check_ = LayoutCheck::kUnchecked;
}

bool X11DirectPresenter::Present(const VideoState& video, const Palette& palette, const PixelSurface& surface,
                                 const PictureLayout& layout, DirtyTiles& changed) {
  // The layout stays the same until the next Invalidate, so it is looked at once.
  if (layout_check_ == LayoutCheck::kUnchecked) {
    layout_check_ = DirectPresenter::CanDraw(layout) ? LayoutCheck::kDrawable : LayoutCheck::kNotDrawable;
  }
  last_present_painted_ = false;
  if (!canvas_.Usable() || layout_check_ == LayoutCheck::kNotDrawable) return false;
  const bool push_coming = !changed.Empty();
  const DirectPresenter::Outcome outcome = presenter_.Present(video, palette, layout, push_coming ? nullptr : &canvas_);
  last_present_painted_ = outcome == DirectPresenter::Outcome::kDrawn;
  if (outcome == DirectPresenter::Outcome::kDrawn) {
    surface_behind_ = true;
    canvas_.Flush();
  } else if (outcome == DirectPresenter::Outcome::kRepaintWhole || (push_coming && surface_behind_)) {
    full_repaint_.Present(video, palette, surface, layout, changed);
    surface_behind_ = false;
  }
  return true;
}

}  // namespace platform
