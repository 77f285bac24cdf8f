// A present reads the plot journal and the palette through the same reader as
// the surface's presenter, moves plotted pixels between the rectangle lists,
// then paints: first the plotted pixels whose index keeps its colour, grouped
// by index, then every recoloured index whole, which covers the pixels
// plotted with it; or the whole picture in one colour with every other index
// over it.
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
  if (canvas == nullptr || !ChoosePainting(layout)) return Outcome::kRepaintWhole;
  Paint(*canvas, layout);
  return Outcome::kDrawn;
}

bool DirectPresenter::ChoosePainting(const PictureLayout& layout) {
  const double rect_pixels = rects_.MeanRectPixels();
  const bool points = rects_.SinglePixels();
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
  int largest = -1;
  size_t largest_count = 0;
  for (const uint8_t index : recoloured_) {
    const size_t count = rects_.RectsOf(index).size();
    rects += static_cast<double>(count);
    if (count > largest_count) {
      largest = index;
      largest_count = count;
    }
  }
  const double picture_pixels = double(layout.rect.width) * layout.rect.height;
  const double painting = DirectDrawingCosts::Painting(requests, rects, rect_pixels, points);
  double over_a_fill = painting;
  if (largest >= 0) {
    double other_requests = 0;
    double other_rects = 0;
    for (int index = 0; index < 256; ++index) {
      const size_t count = rects_.RectsOf(static_cast<uint8_t>(index)).size();
      if (index == largest || count == 0) continue;
      ++other_requests;
      other_rects += static_cast<double>(count);
    }
    over_a_fill = DirectDrawingCosts::LightsOverAFill(picture_pixels, other_requests, other_rects, rect_pixels, points);
  }
  filled_index_ = over_a_fill < painting ? largest : -1;
  return std::min(painting, over_a_fill) < DirectDrawingCosts::WholeRepaint(picture_pixels);
}

void DirectPresenter::PaintOverAFill(DirectCanvas& canvas, const PictureLayout& layout) {
  const Palette& shown = changes_.ShownPalette();
  // The rectangles of all indices together tile the picture's rectangle, so the fill leaves no pixel of its own.
  canvas.PaintRects(PaletteEntryRgb(shown[filled_index_]), &layout.rect, 1, false);
  for (int index = 0; index < 256; ++index) {
    const std::vector<ScreenRect>& rects = rects_.RectsOf(static_cast<uint8_t>(index));
    if (index == filled_index_ || rects.empty()) continue;
    canvas.PaintRects(PaletteEntryRgb(shown[index]), rects.data(), rects.size(), rects_.SinglePixels());
  }
}

void DirectPresenter::Paint(DirectCanvas& canvas, const PictureLayout& layout) {
  if (filled_index_ >= 0) {
    PaintOverAFill(canvas, layout);
    return;
  }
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
