// Brings a surface's picture of the text page up to date, redrawing only
// the cells whose look changed (a character, an attribute, the cursor or a
// blink phase) and the blended window pixels on their edges.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/picture_blit.h"
#include "platform/display/render/text_page_rasteriser.h"

namespace platform {

class TextPresenter {
 public:
  TextPresenter();

  // Forgets what the surface shows, so the next Present draws every cell.
  void Invalidate() { valid_ = false; }
  // Draws the cells of `video` that look different `elapsed_ns` after the text screen first showed, and marks them in
  // `changed`.
  void Present(const VideoState& video, int64_t elapsed_ns, const PixelSurface& surface, const PictureLayout& layout,
               DirtyTiles& changed);

 private:
  std::vector<uint8_t> picture_;  // 720x400 text colour indices
  std::array<CellLook, kTextCellCount> shown_{};
  PackedColours colours_{};
  bool valid_ = false;
};

}  // namespace platform
