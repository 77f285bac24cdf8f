// The 4:3 fit of every mode in windows of several sizes, and the
// nearest-neighbour tables behind it.
#include "platform/display/render/scaler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Size {
  int width;
  int height;
};

constexpr Size kModes[] = {{720, 400}, {320, 200}, {640, 480}, {800, 600}, {1024, 768}};
constexpr Size kWindows[] = {{1280, 1024}, {1920, 1080}, {1024, 768},  {800, 600}, {2560, 1440},
                             {1366, 768},  {640, 480},   {3840, 2160}, {300, 900}, {1000, 200}};

TEST(FitPicture, EveryModeIsShown4To3CentredInsideEveryWindow) {
  for (const Size& mode : kModes) {
    for (const Size& window : kWindows) {
      const platform::ScreenRect rect = platform::FitPicture(mode.width, mode.height, window.width, window.height);
      const std::string where = std::to_string(mode.width) + "x" + std::to_string(mode.height) + " in " +
                                std::to_string(window.width) + "x" + std::to_string(window.height);
      EXPECT_NEAR(rect.width * 3.0, rect.height * 4.0, 4.0) << where;
      EXPECT_GE(rect.x, 0) << where;
      EXPECT_GE(rect.y, 0) << where;
      EXPECT_LE(rect.x + rect.width, window.width) << where;
      EXPECT_LE(rect.y + rect.height, window.height) << where;
      EXPECT_LE(std::abs(rect.x - (window.width - rect.x - rect.width)), 1) << where;
      EXPECT_LE(std::abs(rect.y - (window.height - rect.y - rect.height)), 1) << where;
      const bool whole_multiple_fits = mode.width <= window.width && mode.width * 3 / 4 <= window.height;
      if (whole_multiple_fits) {
        EXPECT_EQ(rect.width % mode.width, 0) << where;
        // The largest whole multiple: one more would not fit.
        const int next = rect.width + mode.width;
        EXPECT_TRUE(next > window.width || next * 3 / 4 > window.height) << where;
      } else {
        // Too small a window: the picture fills it as far as 4:3 allows.
        EXPECT_TRUE(rect.width >= window.width - 1 || rect.height >= window.height - 1) << where;
      }
    }
  }
}

TEST(FitPicture, KnownPlacements) {
  struct Case {
    Size mode;
    Size window;
    platform::ScreenRect expected;
  };
  const Case cases[] = {
      {{720, 400}, {1280, 1024}, {280, 242, 720, 540}}, {{320, 200}, {1280, 1024}, {0, 32, 1280, 960}},
      {{1024, 768}, {1024, 768}, {0, 0, 1024, 768}},    {{640, 480}, {1920, 1080}, {320, 60, 1280, 960}},
      {{720, 400}, {1920, 1080}, {240, 0, 1440, 1080}}, {{320, 200}, {1024, 768}, {32, 24, 960, 720}},
  };
  for (const Case& test_case : cases) {
    EXPECT_EQ(platform::FitPicture(test_case.mode.width, test_case.mode.height, test_case.window.width,
                                   test_case.window.height),
              test_case.expected)
        << test_case.mode.width << " in " << test_case.window.width << "x" << test_case.window.height;
  }
}

TEST(ScaleAxis, EverySourcePixelCoversTheWindowPixelsThatShowIt) {
  const std::tuple<int, int, int> cases[] = {{320, 32, 1280}, {200, 32, 960}, {400, 242, 540}, {768, 0, 768},
                                             {600, 5, 1013},  {1024, 0, 700}, {200, 0, 37}};
  for (const auto& [source_count, origin, destination_count] : cases) {
    const platform::AxisScale scale = platform::ScaleAxis(source_count, origin, destination_count);
    ASSERT_EQ(static_cast<int>(scale.source_of.size()), destination_count);
    ASSERT_EQ(static_cast<int>(scale.first.size()), source_count + 1);
    EXPECT_EQ(scale.first.front(), origin);
    EXPECT_EQ(scale.first.back(), origin + destination_count);
    for (int source = 0; source < source_count; ++source) {
      EXPECT_LE(scale.first[source], scale.first[source + 1]);
      for (int position = scale.first[source]; position < scale.first[source + 1]; ++position) {
        EXPECT_EQ(scale.source_of[position - origin], source) << source_count << " -> " << destination_count;
      }
    }
    // Nearest neighbour: run lengths differ by at most one window pixel when enlarging.
    if (destination_count >= source_count) {
      int shortest = destination_count;
      int longest = 0;
      for (int source = 0; source < source_count; ++source) {
        shortest = std::min(shortest, scale.first[source + 1] - scale.first[source]);
        longest = std::max(longest, scale.first[source + 1] - scale.first[source]);
      }
      EXPECT_LE(longest - shortest, 1) << source_count << " -> " << destination_count;
    }
  }
}

}  // namespace
