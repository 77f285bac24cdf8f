// The window's graphics picture drawn straight into its X window: the show's
// changes as X requests, the surface kept for whole repaints (exposes, new
// layouts, changes too large to paint piece by piece).
#pragma once

#include <cstdint>

#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/full_repaint_presenter.h"
#include "platform/display/window/direct_presenter.h"
#include "platform/display/window/x11/x11_connection.h"
#include "platform/display/window/x11/x11_direct_canvas.h"

namespace platform {

class X11DirectPresenter {
 public:
  // Paints into `window` (with a connection) on its own connection.
  explicit X11DirectPresenter(const X11Window& window);

  // True when the window's visual lets colours be painted directly.
  bool CanPaint() const { return canvas_.Usable(); }
  // Sends nothing more, for a connection that is gone.
  void Abandon() { canvas_.Abandon(); }
  // Forgets what the window shows, so the next Present repaints the whole picture.
  void Invalidate();
  // Brings the window up to `video` shown in `palette` and returns true, when `layout` can be drawn directly: paints
  // the changes into the window, or, when a whole repaint is cheaper or `changed` already asks for a push (an
  // expose), converts the whole picture into `surface` and marks all of it in `changed`. Returns false and does
  // nothing otherwise.
  bool Present(const VideoState& video, const Palette& palette, const PixelSurface& surface,
               const PictureLayout& layout, DirtyTiles& changed);

  // Window pixels painted straight into the window so far.
  uint64_t PixelsPainted() const { return canvas_.PixelsPainted(); }
  // True when the last Present painted into the window: it ended on a flush, which reads the connection dry, so
  // that any event that came before it waits in Xlib's queue and any later one on the connection.
  bool LastPresentPainted() const { return last_present_painted_; }

 private:
  X11DirectCanvas canvas_;
  DirectPresenter presenter_;
  FullRepaintPresenter full_repaint_;
  bool surface_behind_ = true;  // the surface lacks changes painted directly
  bool last_present_painted_ = false;
  enum class LayoutCheck { kUnchecked, kDrawable, kNotDrawable } layout_check_ = LayoutCheck::kUnchecked;
};

}  // namespace platform
