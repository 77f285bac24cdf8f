// Changed areas as tile runs: everything marked is pushed, little else is.
#include "platform/display/render/dirty_tiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Marks rectangles on a tile grid laid over a window, then checks that the rectangles taken back
// hold every marked pixel and stay few and cheap. Reset sets the window size before the first
// Mark. TakeRects returns the rectangles and also empties the grid, so a second take yields
// nothing until something is marked again. Inside treats a rectangle as half open: x + width and y
// + height already lie outside.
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
    // Start points lie in the window but sizes go up to 9, so a mark at x = 999 can end at 1008.
    // Mark has to accept such overhang and the result has to be clipped.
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
  // The marks cover columns 0 to 4, 20 to 24 and 40 to 41, which lie in the 16-pixel tiles 0, 1
  // and 2 of the first row. The run therefore ends at 3 * 16 = 48.
  tiles.Mark({0, 0, 5, 5});
  tiles.Mark({20, 3, 5, 5});
  tiles.Mark({40, 10, 2, 2});
  const std::vector<platform::ScreenRect> pushed = tiles.TakeRects();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], (platform::ScreenRect{0, 0, 48, 16}));
}

TEST(DirtyTiles, MostOfTheWindowBecomesOnePushOfEverything) {
  platform::DirtyTiles tiles;
  tiles.Reset(320, 320);
  // These are 200 of 320 rows, or 62.5 percent of the window. One rectangle could hold just these
  // rows, yet the whole window is expected.
  tiles.Mark({0, 0, 320, 200});
  const std::vector<platform::ScreenRect> pushed = tiles.TakeRects();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], (platform::ScreenRect{0, 0, 320, 320}));
  tiles.MarkAll();
  EXPECT_FALSE(tiles.Empty());
  EXPECT_EQ(tiles.TakeRects().size(), 1u);
}

TEST(DirtyTiles, ScatteredPixelsGoAsFewRectanglesOrAsOnePushWhenThatCostsLess) {
  // Lights of one colour spread over a 1024x768 picture: a few stay single tiles, many cost more as separate
  // pushes than the whole window, though they touch far fewer than half of its tiles.
  const int window_width = 1024, window_height = 768;
  const int64_t whole_cost = platform::DirtyTiles::kRectCostPixels + int64_t{window_width} * window_height;
  for (const int pixel_count : {5, 40, 300, 900}) {
    std::mt19937 random(static_cast<unsigned>(pixel_count));
    platform::DirtyTiles tiles;
    tiles.Reset(window_width, window_height);
    std::vector<platform::ScreenRect> marked;
    for (int pixel = 0; pixel < pixel_count; ++pixel) {
      marked.push_back({static_cast<int>(random() % window_width), static_cast<int>(random() % window_height), 1, 1});
      tiles.Mark(marked.back());
    }
    const std::vector<platform::ScreenRect> pushed = tiles.TakeRects();
    int64_t cost = 0;
    for (const auto& rect : pushed) cost += platform::DirtyTiles::kRectCostPixels + int64_t{rect.width} * rect.height;
    EXPECT_LE(cost, whole_cost) << pixel_count << " pixels";
    for (const auto& rect : marked) ASSERT_TRUE(Inside(pushed, rect.x, rect.y)) << pixel_count << " pixels";
    const int tile_area = platform::DirtyTiles::kTileSize * platform::DirtyTiles::kTileSize;
    // The left side is the worst case, where no two pixels share or adjoin a tile and each costs a
    // push plus a full tile. If even that is below the price of the window, separate rectangles
    // must win.
    if (int64_t{pixel_count} * (platform::DirtyTiles::kRectCostPixels + tile_area) < whole_cost) {
      EXPECT_GT(pushed.size(), 1u) << pixel_count << " pixels";  // few enough to be worth pushing one by one
    } else {
      EXPECT_EQ(pushed.size(), 1u) << pixel_count << " pixels";
    }
  }
}

}  // namespace
