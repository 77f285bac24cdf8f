// Writes to a video state's graphics page as the graphics device makes them
// (framebuffer, plot journal, palette generation), and random mixes of them,
// for the tests of the presenters that follow the page.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "platform/video_state.h"

namespace testing_support {

// Opens a width x height graphics page of index 0 with a random palette.
inline void OpenPicture(platform::VideoState& video, int width, int height, std::mt19937& random) {
  video.mode = platform::ScreenMode::kGraphics;
  video.graphics_width = width;
  video.graphics_height = height;
  video.framebuffer.assign(static_cast<size_t>(width) * height, 0);
  for (auto& entry : video.palette) {
    entry = {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
             static_cast<uint8_t>(random() % 64)};
  }
  ++video.palette_generation;
  video.plots.RecordWholePicture();
}

inline void Plot(platform::VideoState& video, uint32_t offset, uint8_t index) {
  video.framebuffer[offset] = index;
  video.plots.RecordPlot(offset);
}

// Sets palette entry `index`; the generation grows only when the entry really changes.
inline void SetEntry(platform::VideoState& video, int index, platform::PaletteColour colour) {
  if (video.palette[index] == colour) return;
  video.palette[index] = colour;
  ++video.palette_generation;
}

inline platform::PaletteColour RandomColour(std::mt19937& random) {
  return {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
          static_cast<uint8_t>(random() % 64)};
}

// One round of changes between two presents: now and then a cleared picture or more plots than the journal
// holds, mostly a few plots and palette changes among few indices (long lists), index 0 lit now and then and
// always set back to black, as the light show does.
inline void ChangeAtRandom(platform::VideoState& video, std::mt19937& random) {
  const uint32_t pixel_count = static_cast<uint32_t>(video.framebuffer.size());
  const int kind = static_cast<int>(random() % 20);
  if (kind == 0) {
    std::fill(video.framebuffer.begin(), video.framebuffer.end(), 0);
    video.plots.RecordWholePicture();
  } else if (kind == 1) {
    for (uint32_t plot = 0; plot < platform::PlotJournal::kCapacity + 10; ++plot) {
      Plot(video, random() % pixel_count, static_cast<uint8_t>(random()));
    }
  } else {
    for (int plot = static_cast<int>(random() % 40); plot > 0; --plot) {
      Plot(video, random() % pixel_count, static_cast<uint8_t>(random() % 12));
    }
    for (int change = static_cast<int>(random() % 4); change > 0; --change) {
      SetEntry(video, static_cast<int>(random() % 12), RandomColour(random));
    }
    if (random() % 5 == 0) SetEntry(video, 0, {static_cast<uint8_t>(random() % 64), 0, 0});
    SetEntry(video, 0, {0, 0, 0});
  }
}

}  // namespace testing_support
