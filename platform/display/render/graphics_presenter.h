// Brings a surface's picture of the 256-colour framebuffer up to date with
// as little work as possible: new plots from the plot journal, and for a
// palette change only the pixels that hold the changed index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/picture_change_reader.h"
#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/picture_blit.h"

namespace platform {

class GraphicsPresenter {
 public:
  // Forgets what the surface shows, so the next Present converts the whole picture.
  void Invalidate() { changes_.Invalidate(); }
  // Draws what changed in `video`'s framebuffer since the last call, and every entry of `palette` (the program's, or
  // one with a background flash held for this frame) that differs from the last call's, and marks it in `changed`.
  void Present(const VideoState& video, const Palette& palette, const PixelSurface& surface,
               const PictureLayout& layout, DirtyTiles& changed);

 private:
  void ConvertEverything(const VideoState& video, const Palette& palette, const PixelSurface& surface,
                         const PictureLayout& layout, DirtyTiles& changed);
  void MovePixel(uint32_t offset, uint8_t index);
  void RecolourIndex(int index, const Palette& palette, const PixelSurface& surface, const PictureLayout& layout,
                     DirtyTiles& changed);

  PictureChangeReader changes_;
  PackedColours colours_{};
  std::vector<uint8_t> shown_index_;                        // by pixel offset
  std::array<std::vector<uint32_t>, 256> pixels_of_index_;  // offsets that show each index
  std::vector<uint32_t> place_in_list_;                     // by pixel offset, its place in pixels_of_index_
};

}  // namespace platform
