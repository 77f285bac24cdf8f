// The 4:3 fit of every mode in windows of many sizes, and the nearest-neighbour
// and sharp-bilinear tables behind it.
#include "platform/display/render/scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks the arithmetic that places a picture in a window, for common and for extreme sizes.
// FitPicture yields the centred 4:3 rectangle, and LayOutPicture combines it with scale tables for
// columns and rows. These tables work in two directions: source_of goes from a window pixel to its
// source pixel, first and end go from a source pixel to its window pixels. The tests check the two
// directions against each other, and against values computed independently. Size serves for both
// modes and windows.
struct Size {
  int width;
  int height;
};

constexpr Size kModes[] = {{720, 400}, {320, 200}, {640, 480}, {800, 600}, {1024, 768}};
// Besides usual screens the list has very tall and very wide windows, and 1x1 and 7x3, where
// rounding to whole pixels weighs the most.
constexpr Size kWindows[] = {{1280, 1024}, {1920, 1080}, {1024, 768},  {800, 600},  {2560, 1440}, {1366, 768},
                             {640, 480},   {3840, 2160}, {300, 900},   {1000, 200}, {1000, 700},  {1920, 1200},
                             {1440, 900},  {2560, 1080}, {1080, 1920}, {1600, 900}, {1, 1},       {7, 3}};

std::string Where(const Size& mode, const Size& window) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height) + " in " + std::to_string(window.width) + "x" +
         std::to_string(window.height);
}

TEST(FitPicture, EveryModeFillsTheLargest4To3RectangleCentredInEveryWindow) {
  for (const Size& mode : kModes) {
    for (const Size& window : kWindows) {
      const platform::ScreenRect rect = platform::FitPicture(mode.width, mode.height, window.width, window.height);
      const std::string where = Where(mode, window);
      // As wide as 4:3 allows, whatever the mode: the width or the height of the window is used up.
      EXPECT_EQ(rect.width, std::min(window.width, window.height * 4 / 3)) << where;
      EXPECT_TRUE(rect.width == window.width || rect.height == window.height) << where;
      // Whole pixels cannot always meet 4:3 exactly. In 1000x700 the width is 2800 / 3, cut to
      // 933, and 933 * 3 = 2799 against 700 * 4 = 2800.
      EXPECT_LE(std::abs(rect.width * 3 - rect.height * 4), 3) << where;
      EXPECT_GE(rect.x, 0) << where;
      EXPECT_GE(rect.y, 0) << where;
      EXPECT_LE(rect.x + rect.width, window.width) << where;
      EXPECT_LE(rect.y + rect.height, window.height) << where;
      // An odd remainder cannot be halved, so the margins may differ by one: 1000 - 933 = 67
      // splits into 33 and 34.
      EXPECT_LE(std::abs(rect.x - (window.width - rect.x - rect.width)), 1) << where;
      EXPECT_LE(std::abs(rect.y - (window.height - rect.y - rect.height)), 1) << where;
    }
  }
}

TEST(FitPicture, KnownPlacements) {
  struct Case {
    Size mode;
    Size window;
    platform::ScreenRect expected;
  };
  // Worked by hand for both directions: 1366x768 is limited by its height, giving 768 * 4 / 3 =
  // 1024 and a left margin of (1366 - 1024) / 2 = 171. 1080x1920 is limited by its width, giving
  // 1080 * 3 / 4 = 810 and a top margin of 555.
  const Case cases[] = {
      {{720, 400}, {1280, 1024}, {0, 32, 1280, 960}},   {{1024, 768}, {1280, 1024}, {0, 32, 1280, 960}},
      {{1024, 768}, {1024, 768}, {0, 0, 1024, 768}},    {{800, 600}, {1920, 1080}, {240, 0, 1440, 1080}},
      {{720, 400}, {1366, 768}, {171, 0, 1024, 768}},   {{320, 200}, {2560, 1440}, {320, 0, 1920, 1440}},
      {{640, 480}, {3840, 2160}, {480, 0, 2880, 2160}}, {{720, 400}, {1000, 700}, {33, 0, 933, 700}},
      {{320, 200}, {1080, 1920}, {0, 555, 1080, 810}},
  };
  for (const Case& test_case : cases) {
    EXPECT_EQ(platform::FitPicture(test_case.mode.width, test_case.mode.height, test_case.window.width,
                                   test_case.window.height),
              test_case.expected)
        << Where(test_case.mode, test_case.window);
  }
}

// The window pixels of each source pixel's run along one axis.
std::vector<int> RunLengths(const platform::AxisScale& scale, int source_count) {
  std::vector<int> lengths(source_count);
  // A run ends where the next one begins, so the table needs one boundary more than there are
  // source pixels. Equal boundaries mean that the source pixel has no window pixel.
  for (int source = 0; source < source_count; ++source) lengths[source] = scale.first[source + 1] - scale.first[source];
  return lengths;
}

TEST(ScaleAxis, EverySourcePixelCoversTheFloorOrTheCeilingOfTheScaleInEveryModeAndWindow) {
  for (const Size& mode : kModes) {
    for (const Size& window : kWindows) {
      const platform::PictureLayout layout =
          platform::LayOutPicture(mode.width, mode.height, window.width, window.height);
      // Each entry pairs a table with its source and window pixel counts, so both axes go through
      // the same checks. The pointers refer into layout, which has to outlive them.
      const std::pair<const platform::AxisScale*, std::pair<int, int>> axes[] = {
          {&layout.columns, {mode.width, layout.rect.width}}, {&layout.rows, {mode.height, layout.rect.height}}};
      for (const auto& [scale, counts] : axes) {
        const auto [source_count, destination_count] = counts;
        const int floor_scale = destination_count / source_count;
        // Integer division rounded up. For 720 onto 1024 the floor is 1 and the ceiling 1743 / 720
        // = 2; for 320 onto 1280 both are 4, so every run must be equal. In a reduction the floor
        // is 0, and dropped pixels are allowed.
        const int ceiling_scale = (destination_count + source_count - 1) / source_count;
        const std::vector<int> lengths = RunLengths(*scale, source_count);
        for (int source = 0; source < source_count; ++source) {
          ASSERT_TRUE(lengths[source] == floor_scale || lengths[source] == ceiling_scale)
              << Where(mode, window) << ": source pixel " << source << " of " << source_count << " covers "
              << lengths[source] << " of " << destination_count;
        }
      }
    }
  }
}

TEST(ScaleAxis, EachWindowPixelShowsTheSourcePixelUnderItsCentre) {
  // Each case is source count, origin and window pixel count. They cover whole and fractional
  // scales, equal sizes, reductions such as 200 onto 37, and origins other than zero.
  const std::tuple<int, int, int> cases[] = {{320, 32, 1280}, {200, 32, 960}, {400, 0, 1080}, {768, 0, 768},
                                             {600, 5, 1013},  {1024, 0, 700}, {200, 0, 37},   {720, 171, 1024}};
  for (const auto& [source_count, origin, destination_count] : cases) {
    const platform::AxisScale scale = platform::ScaleAxis(source_count, origin, destination_count);
    ASSERT_EQ(static_cast<int>(scale.source_of.size()), destination_count);
    ASSERT_EQ(static_cast<int>(scale.first.size()), source_count + 1);
    EXPECT_EQ(scale.first.front(), origin);
    EXPECT_EQ(scale.first.back(), origin + destination_count);
    for (int offset = 0; offset < destination_count; ++offset) {
      // With 400 onto 1080, offset 2 has its centre at 2.5 * 400 / 1080 = 0.93 and shows pixel 0,
      // while offset 3 is at 1.30 and shows pixel 1. A centre exactly on a border belongs to the
      // higher pixel: with 600 onto 1013, offset 506 gives exactly 300.
      const double centre = (offset + 0.5) * source_count / destination_count;
      EXPECT_EQ(scale.source_of[offset], static_cast<int>(std::floor(centre)))
          << source_count << " -> " << destination_count << " at " << offset;
      const int source = scale.source_of[offset];
      // source_of is indexed from the start of the picture, but first holds window coordinates
      // that include the origin. The origin must be added before the two are compared.
      EXPECT_TRUE(origin + offset >= scale.first[source] && origin + offset < scale.first[source + 1]);
    }
  }
}

// What one source pixel contributes to one window pixel of a sharp-bilinear axis, in 256ths.
int Share(const platform::SharpBilinearAxis& scale, int offset, int source) {
  // A window pixel mixes its source pixel with the next one, and the two shares add up to 256. A
  // next_weight of 128 gives each 128; a weight of 0 leaves the next pixel with nothing.
  if (scale.source_of[offset] == source) return 256 - scale.next_weight[offset];
  if (scale.source_of[offset] + 1 == source) return scale.next_weight[offset];
  return 0;
}

TEST(ScaleAxisSharpBilinear, BlendsOnlyTheOneWindowPixelOnEachEdgeAndGivesEverySourcePixelItsShare) {
  for (const Size& mode : kModes) {
    for (const Size& window : kWindows) {
      const platform::PictureLayout layout =
          platform::LayOutPicture(mode.width, mode.height, window.width, window.height);
      const std::pair<const platform::SharpBilinearAxis*, std::pair<int, int>> axes[] = {
          {&layout.sharp_bilinear_columns, {mode.width, layout.rect.width}},
          {&layout.sharp_bilinear_rows, {mode.height, layout.rect.height}}};
      for (const auto& [scale, counts] : axes) {
        const auto [source_count, destination_count] = counts;
        if (destination_count < source_count) continue;  // a window smaller than the picture drops pixels anyway
        const std::string where =
            Where(mode, window) + ", " + std::to_string(source_count) + " -> " + std::to_string(destination_count);
        const double exact_scale = static_cast<double>(destination_count) / source_count;
        std::vector<int> share(source_count, 0);
        std::vector<int> blends(source_count, 0);
        for (int offset = 0; offset < destination_count; ++offset) {
          const int source = scale->source_of[offset];
          ASSERT_GE(source, 0);
          ASSERT_LT(source, source_count);
          // A blend needs a next pixel; the source moves on by one pixel at most.
          if (scale->next_weight[offset] > 0) {
            // A nonzero weight on the last source pixel would make a conversion read past the end
            // of the row or column.
            ASSERT_LT(source + 1, source_count) << where;
            ++blends[source];
          }
          if (offset > 0) {
            // Together the two checks forbid stepping back and skipping. A skipped source pixel
            // could vanish from the window although there is room for it.
            ASSERT_GE(source, scale->source_of[offset - 1]) << where;
            ASSERT_LE(source, scale->source_of[offset - 1] + 1) << where;
          }
          // Hands out the 256 parts of this window pixel to the source pixels it shows. For 2 onto
          // 3 with an even blend in the middle, each source pixel collects 256 + 128 = 384, which
          // is 1.5 window pixels and equals the exact scale.
          share[source] += Share(*scale, offset, source);
          if (source + 1 < source_count) share[source + 1] += Share(*scale, offset, source + 1);
        }
        for (int source = 0; source < source_count; ++source) {
          // One blended window pixel at most between two source pixels: the edges stay sharp.
          EXPECT_LE(blends[source], 1) << where << " source " << source;
          // Every stroke of one source pixel weighs about the scale; nearest neighbour misses by up to a whole pixel.
          EXPECT_NEAR(share[source] / 256.0, exact_scale, 0.5) << where << " source " << source;
        }
        // A whole-number scale is plain nearest neighbour: no blends at all.
        if (destination_count % source_count == 0) {
          for (int source = 0; source < source_count; ++source) EXPECT_EQ(blends[source], 0) << where;
        }
      }
    }
  }
}

TEST(ScaleAxisSharpBilinear, TheRangesOfEverySourcePixelHoldEveryWindowPixelThatShowsIt) {
  const std::tuple<int, int, int> cases[] = {{720, 0, 1280}, {400, 32, 960},   {400, 0, 768},  {720, 171, 1024},
                                             {400, 0, 1080}, {720, 240, 1440}, {400, 0, 2160}, {720, 5, 700},
                                             {400, 0, 400},  {720, 0, 2880},   {400, 0, 1440}, {9, 3, 17}};
  for (const auto& [source_count, origin, destination_count] : cases) {
    const platform::SharpBilinearAxis scale = platform::ScaleAxisSharpBilinear(source_count, origin, destination_count);
    // Unlike ScaleAxis, which has one table of count + 1 boundaries, this keeps separate starts
    // and ends, since a blended window pixel belongs to two ranges. For 2 onto 3 from origin 0,
    // first is {0, 1} and end is {2, 3}: both ranges hold window pixel 1.
    ASSERT_EQ(static_cast<int>(scale.first.size()), source_count);
    ASSERT_EQ(static_cast<int>(scale.end.size()), source_count);
    EXPECT_EQ(scale.first.front(), origin);
    EXPECT_EQ(scale.end.back(), origin + destination_count);
    // The region [a, b) of source pixels redraws [first[a], end[b - 1]): from the first window pixel that shows a
    // to one past the last that shows b - 1.
    std::vector<int> first_showing(source_count, -1);
    // Both ranges are rebuilt by trying every pair of window and source pixel, independently of
    // first and end; -1 means that the source pixel has not been seen.
    std::vector<int> last_showing(source_count, -1);
    for (int offset = 0; offset < destination_count; ++offset) {
      for (int source = 0; source < source_count; ++source) {
        if (Share(scale, offset, source) == 0) continue;
        if (first_showing[source] < 0) first_showing[source] = origin + offset;
        last_showing[source] = origin + offset;
      }
    }
    for (int source = 0; source < source_count; ++source) {
      if (first_showing[source] < 0) continue;  // dropped in a reduction
      EXPECT_EQ(scale.first[source], first_showing[source]) << source_count << " -> " << destination_count;
      EXPECT_EQ(scale.end[source], last_showing[source] + 1) << source_count << " -> " << destination_count;
    }
    // Starts and ends may not decrease. Otherwise first[a] and end[b - 1] would not bound the
    // window pixels of everything between a and b. Dropped pixels are held to this order too.
    for (int source = 0; source + 1 < source_count; ++source) {
      EXPECT_LE(scale.first[source], scale.first[source + 1]);
      EXPECT_LE(scale.end[source], scale.end[source + 1]);
    }
  }
}

}  // namespace
