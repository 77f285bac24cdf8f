// A present reads the plot journal and the palette through the same reader as
// the surface's presenter, moves plotted pixels between the rectangle lists,
// then paints: first the plotted pixels whose index keeps its colour, grouped
// by index, then every recoloured index whole, which covers the pixels
// plotted with it.
#include "platform/display/window/direct_presenter.h"

#include <algorithm>

#include "platform/display/vga_colours.h"

namespace platform {

void DirectPresenter::Rebuild(const VideoState& video, const Palette& palette, const PictureLayout& layout) {
  changes_.StartOver(video, palette);
  rects_.Rebuild(video.framebuffer.data(), layout);
}

DirectPresenter::Outcome DirectPresenter::Present(const VideoState& video, const Palette& palette,
                                                  const PictureLayout& layout, DirectCanvas* canvas) {
  if (changes_.MustStartOver(video)) {
    Rebuild(video, palette, layout);
    return Outcome::kRepaintWhole;
  }
  plotted_.clear();
  changes_.ReadPlots(video, [&](uint32_t offset, uint8_t index) {
    if (index == rects_.IndexAt(offset)) return;
    rects_.Move(offset, index);
    plotted_.push_back(offset);
  });
  for (const uint8_t index : recoloured_) index_recoloured_[index] = false;
  recoloured_.clear();
  // A background flash recolours index 0 with no new palette generation; the reader compares every entry.
  changes_.ReadPalette(palette, [&](int index) {
    recoloured_.push_back(static_cast<uint8_t>(index));
    index_recoloured_[index] = true;
  });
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
    canvas.PaintRects(PaletteEntryRgb(changes_.ShownPalette()[index]), run_.data(), run_.size(), single_pixels);
    first = next;
  }
  for (const uint8_t index : recoloured_) {
    const std::vector<ScreenRect>& rects = rects_.RectsOf(index);
    if (!rects.empty())
      canvas.PaintRects(PaletteEntryRgb(changes_.ShownPalette()[index]), rects.data(), rects.size(), single_pixels);
  }
}

}  // namespace platform
