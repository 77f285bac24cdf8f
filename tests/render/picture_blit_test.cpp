// Converting an indexed picture into a surface: the sharp-bilinear blends on
// the edges between source pixels, their colours in any byte order, and
// regions that redraw exactly what the whole picture would.
#include "platform/display/render/picture_blit.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/render/memory_surface.h"

namespace {

using window_testing::MemorySurface;

// Converts small and random indexed pictures through a packed colour table and compares the
// resulting surfaces pixel by pixel. LayOutPicture supplies the placement and scale tables, and
// the region passed to the conversion is given in source pixels, not window pixels. Surfaces that
// are compared whole are cleared first, because a conversion draws the picture's rectangle and the
// borders would otherwise keep their filler. Colours fills entries from index 0 and leaves the
// rest zero.
platform::PackedColours Colours(std::initializer_list<uint32_t> first_entries) {
  platform::PackedColours colours{};
  int index = 0;
  for (uint32_t colour : first_entries) colours[index++] = colour;
  return colours;
}

TEST(ConvertRegionSharpBilinear, TwoPixelsOntoThreeShowEachAndAnEvenBlendBetween) {
  // Prescaled by 2 to four pixels and reduced to three, the middle window pixel sits on the edge.
  const uint8_t source[] = {0, 1};
  const platform::PictureLayout layout = platform::LayOutPicture(2, 1, 3, 3);
  ASSERT_EQ(layout.rect, (platform::ScreenRect{0, 0, 3, 2}));
  MemorySurface surface(3, 3);
  const platform::PackedColours colours = Colours({0xFF0000FFu, 0x00FF8000u});
  platform::ConvertRegionSharpBilinear(source, layout, colours, {0, 0, 2, 1}, surface.surface);
  // Three window pixels of width give a 4:3 height of 2.25, cut to 2. Both rows show the single
  // source row, and the third row of the window is border.
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(surface.At(0, y), 0xFF0000FFu);
    // An even blend rounds down: 0xFF and 0x00 give 127.5, stored as 0x7F, and 0x00 and 0x80 give
    // 0x40.
    EXPECT_EQ(surface.At(1, y), 0x7F7F407Fu);  // every byte half way, the top one too
    EXPECT_EQ(surface.At(2, y), 0x00FF8000u);
  }
}

TEST(ConvertRegionSharpBilinear, AtAWholeNumberScaleEqualsNearestNeighbour) {
  std::mt19937 random(11);
  std::vector<uint8_t> source(640 * 480);
  for (uint8_t& pixel : source) pixel = static_cast<uint8_t>(random());
  platform::PackedColours colours{};
  for (uint32_t& colour : colours) colour = random() & 0xFFFFFF;
  // The 4:3 rectangles are 1280x960 and 1920x1440, so the scales are exactly 2 and 3 in both axes.
  // The first window also leaves borders of 32 rows above and below.
  for (const auto& [window_width, window_height] : {std::pair{1280, 1024}, std::pair{1920, 1440}}) {
    const platform::PictureLayout layout = platform::LayOutPicture(640, 480, window_width, window_height);
    MemorySurface nearest(window_width, window_height);
    MemorySurface smooth(window_width, window_height);
    platform::ClearSurface(nearest.surface);
    platform::ClearSurface(smooth.surface);
    platform::ConvertWholePicture(source.data(), layout, colours, nearest.surface);
    platform::ConvertRegionSharpBilinear(source.data(), layout, colours, {0, 0, 640, 480}, smooth.surface);
    // Comparing the whole vectors includes the borders and the extra pitch columns, so a stray
    // write by one of the two conversions shows as well.
    EXPECT_EQ(nearest.pixels, smooth.pixels) << window_width << "x" << window_height;
  }
}

TEST(ConvertRegionSharpBilinear, RedrawingRegionsOfAChangedPictureEqualsConvertingItWhole) {
  std::mt19937 random(12);
  platform::PackedColours colours{};
  for (uint32_t& colour : colours) colour = random() & 0xFFFFFF;
  for (const auto& [window_width, window_height] :
       {std::pair{1366, 768}, std::pair{1280, 1024}, std::pair{1920, 1080}, std::pair{1000, 700}}) {
    std::vector<uint8_t> source(720 * 400);
    for (uint8_t& pixel : source) pixel = static_cast<uint8_t>(random() % 16);
    const platform::PictureLayout layout = platform::LayOutPicture(720, 400, window_width, window_height);
    MemorySurface incremental(window_width, window_height);
    platform::ClearSurface(incremental.surface);
    platform::ConvertRegionSharpBilinear(source.data(), layout, colours, {0, 0, 720, 400}, incremental.surface);
    for (int change = 0; change < 200; ++change) {
      // A cell-sized region with new pixels, at the picture's edges too.
      const platform::ScreenRect region{static_cast<int>(random() % 80) * 9, static_cast<int>(random() % 25) * 16, 9,
                                        16};
      for (int y = region.y; y < region.y + region.height; ++y) {
        for (int x = region.x; x < region.x + region.width; ++x) source[y * 720 + x] = random() % 16;
      }
      // A window pixel on the region's edge may blend in a source pixel from outside the region.
      // The redraw must include those shared pixels, or they would keep the old colour.
      const platform::ScreenRect covered =
          platform::ConvertRegionSharpBilinear(source.data(), layout, colours, region, incremental.surface);
      EXPECT_GE(covered.x, layout.rect.x);
      EXPECT_GE(covered.y, layout.rect.y);
      EXPECT_LE(covered.x + covered.width, layout.rect.x + layout.rect.width);
      EXPECT_LE(covered.y + covered.height, layout.rect.y + layout.rect.height);
    }
    MemorySurface whole(window_width, window_height);
    platform::ClearSurface(whole.surface);
    platform::ConvertRegionSharpBilinear(source.data(), layout, colours, {0, 0, 720, 400}, whole.surface);
    // The incremental surface has gone through 200 partial redraws, the other through one
    // conversion of the final source. One stale edge blend is enough to make them differ.
    EXPECT_EQ(incremental.pixels, whole.pixels) << window_width << "x" << window_height;
  }
}

}  // namespace
