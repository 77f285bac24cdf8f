// Whole-picture conversion on every present.
#include "platform/display/render/full_repaint_presenter.h"

#include "platform/display/vga_colours.h"

namespace platform {

// Rebuilds all 256 packed colours from the palette, converts the framebuffer unless it is empty,
// and marks the whole window, so no result of an earlier call carries over.
void FullRepaintPresenter::Present(const VideoState& video, const Palette& palette, const PixelSurface& surface,
                                   const PictureLayout& layout, DirtyTiles& changed) {
  for (int index = 0; index < 256; ++index) colours_[index] = surface.format.Pack(PaletteEntryRgb(palette[index]));
  if (!video.framebuffer.empty()) ConvertWholePicture(video.framebuffer.data(), layout, colours_, surface);
  changed.MarkAll();
}

}  // namespace platform
