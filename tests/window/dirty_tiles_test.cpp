// Changed areas as tile runs: everything marked is pushed, little else is.
#include "platform/display/window/dirty_tiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks the cycle of dirty tiles: Reset sets the window size, Mark collects changed rectangles,
// and TakeRects hands back tile-aligned rectangles to push and leaves nothing marked. Inside tests
// a pixel against half-open rectangles, so a right or bottom edge belongs to the neighbour.
bool Inside(const std::vector<platform::ScreenRect>& rects, int x, int y) {
  for (const auto& rect : rects) {
    if (x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height) return true;
  }
  return false;
}

TEST(DirtyTiles, EveryMarkedPixelLiesInAPushedRectangleInsideTheWindow) {
  std::mt19937 random(3);
  platform::DirtyTiles tiles;
  tiles.Reset(1000, 700);  // not a multiple of the tile size
  std::vector<platform::ScreenRect> marked;
  for (int mark = 0; mark < 60; ++mark) {
    // A mark may cross the window's edge: x = 999 with width 9 ends at 1008, so the pushed
    // rectangles must be clipped to 1000 by 700.
    const platform::ScreenRect rect{static_cast<int>(random() % 1000), static_cast<int>(random() % 700),
                                    1 + static_cast<int>(random() % 9), 1 + static_cast<int>(random() % 9)};
    marked.push_back(rect);
    tiles.Mark(rect);
  }
  const std::vector<platform::ScreenRect> pushed = tiles.TakeRects();
  for (const auto& rect : pushed) {
    EXPECT_GE(rect.x, 0);
    EXPECT_GE(rect.y, 0);
    EXPECT_LE(rect.x + rect.width, 1000);
    EXPECT_LE(rect.y + rect.height, 700);
  }
  for (const auto& rect : marked) {
    // Only the part of a mark inside the window has to be covered.
    for (int y = rect.y; y < std::min(rect.y + rect.height, 700); ++y) {
      for (int x = rect.x; x < std::min(rect.x + rect.width, 1000); ++x)
        ASSERT_TRUE(Inside(pushed, x, y)) << x << "," << y;
    }
  }
  EXPECT_TRUE(tiles.Empty());
  EXPECT_TRUE(tiles.TakeRects().empty());
}

TEST(DirtyTiles, NeighbouringTilesMergeIntoOneRun) {
  platform::DirtyTiles tiles;
  tiles.Reset(640, 480);
  tiles.Mark({0, 0, 5, 5});
  tiles.Mark({20, 3, 5, 5});
  tiles.Mark({40, 10, 2, 2});
  const std::vector<platform::ScreenRect> pushed = tiles.TakeRects();
  ASSERT_EQ(pushed.size(), 1u);
  // With tiles of 16 pixels the marks touch columns 0, 1 and 2 of the first row, hence 48 by 16.
  EXPECT_EQ(pushed[0], (platform::ScreenRect{0, 0, 48, 16}));
}

TEST(DirtyTiles, MostOfTheWindowBecomesOnePushOfEverything) {
  platform::DirtyTiles tiles;
  tiles.Reset(320, 320);
  // Covers 13 of 20 tile rows, 65% of the window.
  tiles.Mark({0, 0, 320, 200});
  const std::vector<platform::ScreenRect> pushed = tiles.TakeRects();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], (platform::ScreenRect{0, 0, 320, 320}));
  tiles.MarkAll();
  EXPECT_FALSE(tiles.Empty());
  EXPECT_EQ(tiles.TakeRects().size(), 1u);
}

}  // namespace
