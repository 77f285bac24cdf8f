// What changed in the 256-colour picture since a presenter (or the terminal's
// downscaler) last read it: the pixels the plot journal holds since then, and
// the palette entries that differ from those shown; or that it cannot be told
// and the picture must be taken whole again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/video_state.h"

namespace platform {

class PictureChangeReader {
 public:
  // Forgets what was read, so the next MustStartOver is true.
  void Invalidate() { valid_ = false; }

  // True when the changes since the last read cannot be told piece by piece: nothing was read since Invalidate, the
  // picture has a new size, the whole picture was redone, or more was plotted than the journal holds.
  bool MustStartOver(const VideoState& video) const {
    const PlotJournal& plots = video.plots;
    return !valid_ || plots.whole_picture_epoch != seen_picture_epoch_ ||
           plots.plot_count - seen_plot_count_ > PlotJournal::kCapacity || video.graphics_width != width_ ||
           video.graphics_height != height_ || video.framebuffer.size() != PixelCount();
  }
  // Counts `video`'s whole picture as read, shown in `palette`.
  void StartOver(const VideoState& video, const Palette& palette) {
    StartOver(video);
    shown_palette_ = palette;
  }
  // The same for a reader of the framebuffer alone: the palette shown stays as it was.
  void StartOver(const VideoState& video) {
    width_ = video.graphics_width;
    height_ = video.graphics_height;
    seen_plot_count_ = video.plots.plot_count;
    seen_picture_epoch_ = video.plots.whole_picture_epoch;
    valid_ = true;
  }
  // How many plots came since the last read.
  uint64_t PlotsSince(const VideoState& video) const { return video.plots.plot_count - seen_plot_count_; }

  // After a MustStartOver that was false: calls `on_plot(offset, index)` for every pixel plotted since the last read,
  // oldest first, with the index its offset holds now (a pixel plotted twice comes twice; an offset outside the
  // framebuffer not at all), and counts them read.
  template <typename OnPlot>
  void ReadPlots(const VideoState& video, OnPlot&& on_plot) {
    const PlotJournal& plots = video.plots;
    for (uint64_t plot = seen_plot_count_; plot < plots.plot_count; ++plot) {
      const uint32_t offset = plots.pixel_offsets[plot % PlotJournal::kCapacity];
      if (offset < video.framebuffer.size()) on_plot(offset, video.framebuffer[offset]);
    }
    seen_plot_count_ = plots.plot_count;
  }
  // Calls `on_recolour(index)` for every entry of `palette` that differs from the one shown, once that entry counts
  // as shown. Every entry is compared, not the generations: the palette shown need not be the program's (a
  // background flash held for a frame).
  template <typename OnRecolour>
  void ReadPalette(const Palette& palette, OnRecolour&& on_recolour) {
    for (int index = 0; index < 256; ++index) {
      if (palette[index] == shown_palette_[index]) continue;
      shown_palette_[index] = palette[index];
      on_recolour(index);
    }
  }

  // The palette as shown after the last read.
  const Palette& ShownPalette() const { return shown_palette_; }
  // The picture's width in pixels as read last.
  int Width() const { return width_; }
  // The number of pixels of the picture as read last.
  size_t PixelCount() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

 private:
  bool valid_ = false;
  int width_ = 0;
  int height_ = 0;
  uint64_t seen_plot_count_ = 0;
  uint64_t seen_picture_epoch_ = 0;
  Palette shown_palette_{};
};

}  // namespace platform
