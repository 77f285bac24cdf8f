// A present reads the plot journal and the palette like the surface's
// presenter does, moves plotted pixels between the rectangle lists, then paints:
// first the plotted pixels whose index keeps its colour, grouped by index,
// then every recoloured index whole, which covers the pixels plotted with it.
#include "platform/display/window/direct_presenter.h"

#include <algorithm>

#include "platform/display/vga_colours.h"

namespace platform {

void DirectPresenter::Rebuild(const VideoState& video, const Palette& palette, const PictureLayout& layout) {
  width_ = video.graphics_width;
  height_ = video.graphics_height;
  rects_.Rebuild(video.framebuffer.data(), layout);
  shown_palette_ = palette;
  seen_plot_count_ = video.plots.plot_count;
  seen_picture_epoch_ = video.plots.whole_picture_epoch;
  valid_ = true;
}

DirectPresenter::Outcome DirectPresenter::Present(const VideoState& video, const Palette& palette,
                                                  const PictureLayout& layout, DirectCanvas* canvas) {
  const PlotJournal& plots = video.plots;
  const bool journal_overrun = plots.plot_count - seen_plot_count_ > PlotJournal::kCapacity;
  if (!valid_ || plots.whole_picture_epoch != seen_picture_epoch_ || journal_overrun ||
      video.graphics_width != width_ || video.graphics_height != height_ ||
      video.framebuffer.size() != static_cast<size_t>(width_) * height_) {
    Rebuild(video, palette, layout);
    return Outcome::kRepaintWhole;
  }
  plotted_.clear();
  for (uint64_t plot = seen_plot_count_; plot < plots.plot_count; ++plot) {
    const uint32_t offset = plots.pixel_offsets[plot % PlotJournal::kCapacity];
    const uint8_t index = video.framebuffer[offset];
    if (index == rects_.IndexAt(offset)) continue;
    rects_.Move(offset, index);
    plotted_.push_back(offset);
  }
  seen_plot_count_ = plots.plot_count;
  for (const uint8_t index : recoloured_) index_recoloured_[index] = false;
  recoloured_.clear();
  // Every entry is compared: a background flash recolours index 0 with no new palette generation.
  for (int index = 0; index < 256; ++index) {
    if (palette[index] == shown_palette_[index]) continue;
    shown_palette_[index] = palette[index];
    recoloured_.push_back(static_cast<uint8_t>(index));
    index_recoloured_[index] = true;
  }
  if (plotted_.empty() && recoloured_.empty()) return Outcome::kUpToDate;
  if (canvas == nullptr || !PaintingCheaper(layout)) return Outcome::kRepaintWhole;
  Paint(*canvas);
  return Outcome::kDrawn;
}

bool DirectPresenter::PaintingCheaper(const PictureLayout& layout) const {
  const double rect_pixels = rects_.MeanRectPixels();
  double rects = static_cast<double>(plotted_.size());
  // Plots go as one request for each index they share that keeps its colour.
  std::array<bool, 256> plotted_index{};
  double requests = static_cast<double>(recoloured_.size());
  for (const uint32_t offset : plotted_) {
    const uint8_t index = rects_.IndexAt(offset);
    if (index_recoloured_[index] || plotted_index[index]) continue;
    plotted_index[index] = true;
    ++requests;
  }
  for (const uint8_t index : recoloured_) rects += static_cast<double>(rects_.RectsOf(index).size());
  const double painting = DirectDrawingCosts::Painting(requests, rects, rect_pixels, rects_.SinglePixels());
  return painting < DirectDrawingCosts::WholeRepaint(double(layout.rect.width) * layout.rect.height);
}

void DirectPresenter::Paint(DirectCanvas& canvas) {
  const bool single_pixels = rects_.SinglePixels();
  // A present holds a handful of plots; sorting them by index makes one request for each index they share.
  plotted_rects_.clear();
  for (const uint32_t offset : plotted_) {
    const uint8_t index = rects_.IndexAt(offset);
    if (!index_recoloured_[index]) plotted_rects_.emplace_back(index, rects_.RectOf(offset));
  }
  std::sort(plotted_rects_.begin(), plotted_rects_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t first = 0; first < plotted_rects_.size();) {
    const uint8_t index = plotted_rects_[first].first;
    run_.clear();
    size_t next = first;
    for (; next < plotted_rects_.size() && plotted_rects_[next].first == index; ++next) {
      run_.push_back(plotted_rects_[next].second);
    }
    canvas.PaintRects(PaletteEntryRgb(shown_palette_[index]), run_.data(), run_.size(), single_pixels);
    first = next;
  }
  for (const uint8_t index : recoloured_) {
    const std::vector<ScreenRect>& rects = rects_.RectsOf(index);
    if (!rects.empty())
      canvas.PaintRects(PaletteEntryRgb(shown_palette_[index]), rects.data(), rects.size(), single_pixels);
  }
}

}  // namespace platform
