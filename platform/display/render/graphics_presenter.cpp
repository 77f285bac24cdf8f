// Per-index pixel lists make a palette change cost the pixels of that index
// only; a write that changes nothing costs nothing.
#include "platform/display/render/graphics_presenter.h"

#include "platform/display/vga_colours.h"

namespace platform {

void GraphicsPresenter::ConvertEverything(const VideoState& video, const Palette& palette, const PixelSurface& surface,
                                          const PictureLayout& layout, DirtyTiles& changed) {
  changes_.StartOver(video, palette);
  const size_t pixel_count = changes_.PixelCount();
  shown_index_ = video.framebuffer;
  // A framebuffer shorter or longer than width times height is padded with index 0 or cut, so the
  // loop below reads within bounds.
  shown_index_.resize(pixel_count, 0);
  place_in_list_.resize(pixel_count);
  for (auto& list : pixels_of_index_) list.clear();
  // Sets up the rule MovePixel relies on: each offset stands once, in the list of its shown index,
  // at the position place_in_list_ gives.
  for (uint32_t offset = 0; offset < pixel_count; ++offset) {
    std::vector<uint32_t>& list = pixels_of_index_[shown_index_[offset]];
    place_in_list_[offset] = static_cast<uint32_t>(list.size());
    list.push_back(offset);
  }
  for (int index = 0; index < 256; ++index) colours_[index] = surface.format.Pack(PaletteEntryRgb(palette[index]));
  if (pixel_count > 0) changed.Mark(ConvertWholePicture(shown_index_.data(), layout, colours_, surface));
}

// Moves a pixel between lists in constant time: the old list's last entry fills the gap, so list
// order is not kept. Taking 5 out of {5, 9, 12} leaves {12, 9}, with 12 now at place 0.
void GraphicsPresenter::MovePixel(uint32_t offset, uint8_t index) {
  std::vector<uint32_t>& old_list = pixels_of_index_[shown_index_[offset]];
  const uint32_t place = place_in_list_[offset];
  const uint32_t last = old_list.back();
  old_list[place] = last;
  place_in_list_[last] = place;
  old_list.pop_back();
  std::vector<uint32_t>& new_list = pixels_of_index_[index];
  // Set only after the old list is repaired: when the pixel was itself the last entry, the repair
  // wrote its old place here.
  place_in_list_[offset] = static_cast<uint32_t>(new_list.size());
  new_list.push_back(offset);
  shown_index_[offset] = index;
}

void GraphicsPresenter::RecolourIndex(int index, const Palette& palette, const PixelSurface& surface,
                                      const PictureLayout& layout, DirtyTiles& changed) {
  colours_[index] = surface.format.Pack(PaletteEntryRgb(palette[index]));
  const std::vector<uint32_t>& list = pixels_of_index_[index];
  // Past a quarter of the picture, one pass over all of it is quicker than block by block.
  if (list.size() * 4 > shown_index_.size()) {
    changed.Mark(ConvertWholePicture(shown_index_.data(), layout, colours_, surface));
    return;
  }
  for (const uint32_t offset : list) {
    changed.Mark(FillSourcePixel(layout, static_cast<int>(offset % changes_.Width()),
                                 static_cast<int>(offset / changes_.Width()), colours_[index], surface));
  }
}

void GraphicsPresenter::Present(const VideoState& video, const Palette& palette, const PixelSurface& surface,
                                const PictureLayout& layout, DirtyTiles& changed) {
  if (changes_.MustStartOver(video)) {
    ConvertEverything(video, palette, surface, layout, changed);
    return;
  }
  const int width = changes_.Width();
  changes_.ReadPlots(video, [&](uint32_t offset, uint8_t index) {
    // The index is the one the framebuffer holds now, so a pixel plotted twice is drawn at most
    // once: the second time it already matches.
    if (index == shown_index_[offset]) return;
    MovePixel(offset, index);
    changed.Mark(FillSourcePixel(layout, static_cast<int>(offset % width), static_cast<int>(offset / width),
                                 colours_[index], surface));
  });
  // Pixels plotted above are in their new lists by now, so one just drawn in its index's former
  // colour is redrawn here if that entry changed.
  changes_.ReadPalette(palette, [&](int index) { RecolourIndex(index, palette, surface, layout, changed); });
}

}  // namespace platform
