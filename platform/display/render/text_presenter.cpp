// Per-cell comparison against what the surface shows. The page is scaled
// sharp-bilinear: nearest neighbour at 1.92 (a 768-line screen) would draw
// some one-pixel strokes of the font twice as thick as others.
#include "platform/display/render/text_presenter.h"

#include "platform/display/vga_colours.h"

namespace platform {

TextPresenter::TextPresenter() : picture_(static_cast<size_t>(kTextPictureWidth) * kTextPictureHeight, 0) {}

void TextPresenter::Present(const VideoState& video, int64_t elapsed_ns, const PixelSurface& surface,
                            const PictureLayout& layout, DirtyTiles& changed) {
  if (!valid_) {
    colours_.fill(0);
    for (int index = 0; index < 16; ++index) colours_[index] = surface.format.Pack(kTextColours[index]);
  }
  const TextPhases phases = PhasesAt(elapsed_ns);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const bool cursor_here = column == video.cursor_column && row == video.cursor_row;
      const CellLook look = LookOfCell(video.CellAt(column, row), phases, cursor_here);
      CellLook& shown = shown_[row * kTextColumns + column];
      if (valid_ && look == shown) continue;
      shown = look;
      RasteriseCell(look, column, row, picture_.data());
      const ScreenRect cell{column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight};
      changed.Mark(ConvertRegionSharpBilinear(picture_.data(), layout, colours_, cell, surface));
    }
  }
  valid_ = true;
}

}  // namespace platform
