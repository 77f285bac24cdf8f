// The plain way to show the framebuffer: convert all of it on every present.
// The X11 direct presenter repaints with it when a change is cheaper redone
// whole; benchmarks measure the graphics presenter against it.
#pragma once

#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/picture_blit.h"

namespace platform {

class FullRepaintPresenter {
 public:
  // Converts `video`'s whole framebuffer through `palette` and marks the whole window changed.
  void Present(const VideoState& video, const Palette& palette, const PixelSurface& surface,
               const PictureLayout& layout, DirtyTiles& changed);

 private:
  PackedColours colours_{};
};

}  // namespace platform
