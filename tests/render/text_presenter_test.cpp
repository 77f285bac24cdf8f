// The text presenter redraws a cell only when its look changes, the scaled
// picture puts each cell's colours where the cell is on the screen, and at
// any scale what it redraws ends equal to drawing the page anew.
#include "platform/display/render/text_presenter.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/display/vga_colours.h"
#include "tests/render/memory_surface.h"

namespace {

using window_testing::MemorySurface;

// Checks platform::TextPresenter by drawing a page of text cells into a window surface in memory
// and reading pixels back. A Screen holds the layout of the 720x400 picture for one window size,
// the cleared surface and a presenter that remembers what it drew, so the order of Present calls
// on one Screen matters. Tests change the VideoState or the elapsed time between calls, then look
// at the window pixel for a picture pixel or at the rectangles reported as redrawn.
constexpr int64_t kCursorShownNs = 10'000'000;    // frame 0
constexpr int64_t kCursorHiddenNs = 120'000'000;  // frame 8
constexpr int64_t kBlinkHiddenNs = 240'000'000;   // frame 16

struct Screen {
  explicit Screen(int width = 1280, int height = 1024)
      : layout(platform::LayOutPicture(720, 400, width, height)), surface(width, height) {
    platform::ClearSurface(surface.surface);
  }
  // The tiles are reset at the start, so the rectangles returned cover what this call redrew and
  // nothing from earlier calls.
  std::vector<platform::ScreenRect> Present(const platform::VideoState& video, int64_t elapsed_ns) {
    platform::DirtyTiles dirty;
    dirty.Reset(surface.surface.width, surface.surface.height);
    presenter.Present(video, elapsed_ns, surface.surface, layout, dirty);
    return dirty.TakeRects();
  }
  // The window pixel that shows most of the picture pixel (x, y) of the 720x400 text picture.
  uint32_t PictureAt(int x, int y) const {
    return surface.At(MostOf(layout.sharp_bilinear_columns, x), MostOf(layout.sharp_bilinear_rows, y));
  }
  // Finds the window position where the picture pixel has the largest share. A position blends the
  // pixel in source_of with the next one, in parts of 256: a next_weight of 64 gives them 192 and
  // 64. Of equal shares the first position wins. first and end hold window positions, while
  // source_of and next_weight count from the picture's start, hence the offset.
  static int MostOf(const platform::SharpBilinearAxis& axis, int source) {
    int best = axis.first[source];
    int best_share = 0;
    for (int position = axis.first[source]; position < axis.end[source]; ++position) {
      const int offset = position - axis.first.front();
      const int share = axis.source_of[offset] == source ? 256 - axis.next_weight[offset] : axis.next_weight[offset];
      if (share > best_share) {
        best_share = share;
        best = position;
      }
    }
    return best;
  }
  platform::PictureLayout layout;
  MemorySurface surface;
  platform::TextPresenter presenter;
};

// Spaces with attribute 0x5E show just their background, colour 5; the character colour, 14,
// appears where a test puts a full block or the cursor is shown.
platform::VideoState MagentaPage() {
  platform::VideoState video;
  for (auto& cell : video.text) cell = {' ', 0x5E};
  video.cursor_column = 45;
  video.cursor_row = 14;
  return video;
}

uint32_t Colour(int index) { return platform::PixelFormat{}.Pack(platform::kTextColours[index]); }

TEST(TextPresenter, CellsAppearInTheirColoursAtTheirPlaceInTheWindow) {
  Screen screen;
  platform::VideoState video = MagentaPage();
  video.CellAt(0, 0) = {0xDB, 0x5E};  // full block: all character colour
  video.CellAt(79, 24) = {0xDB, 0x1F};
  screen.Present(video, kCursorShownNs);
  EXPECT_EQ(screen.PictureAt(4, 8), Colour(14));
  // Picture pixel (719, 399) is the last of cell (79, 24): 79 * 9 + 8 and 24 * 16 + 15. It lies in
  // the ninth column, which a full block must fill too.
  EXPECT_EQ(screen.PictureAt(719, 399), Colour(15));
  EXPECT_EQ(screen.PictureAt(9 + 4, 8), Colour(5));
  // Outside the 4:3 picture the window is black.
  EXPECT_EQ(screen.surface.At(10, 10), 0u);
  EXPECT_EQ(screen.surface.At(1270, 1000), 0u);
}

TEST(TextPresenter, OnA768LineScreenTheEdgesBetweenGlyphPixelsAreBlendsAndTheInsidesPure) {
  Screen screen(1366, 768);
  platform::VideoState video = MagentaPage();
  video.CellAt(10, 5) = {0xDB, 0x5E};  // a yellow block between magenta cells
  screen.Present(video, kCursorShownNs);
  const int middle_y = Screen::MostOf(screen.layout.sharp_bilinear_rows, 5 * 16 + 8);
  const int left = screen.layout.sharp_bilinear_columns.first[10 * 9];
  const int right = screen.layout.sharp_bilinear_columns.end[10 * 9 + 8];
  EXPECT_EQ(screen.PictureAt(10 * 9 + 4, 5 * 16 + 8), Colour(14));
  int blends = 0;
  for (int x = left; x < right; ++x) {
    const uint32_t pixel = screen.surface.At(x, middle_y);
    if (pixel == Colour(14) || pixel == Colour(5)) continue;
    ++blends;
    // A blend of the two: every byte between theirs.
    for (int shift = 0; shift < 24; shift += 8) {
      const int here = (pixel >> shift) & 0xFF, yellow = (Colour(14) >> shift) & 0xFF,
                magenta = (Colour(5) >> shift) & 0xFF;
      // Which colour has the larger byte can differ from channel to channel, so the bounds are
      // sorted for each.
      EXPECT_GE(here, std::min(yellow, magenta));
      EXPECT_LE(here, std::max(yellow, magenta));
    }
  }
  // The picture is 1024 wide here. Column 90 starts at 90 * 1024 / 720 = 128, a whole window pixel
  // that needs no blend; column 99 starts at 140.8, which does.
  EXPECT_GE(blends, 1);
  EXPECT_LE(blends, 2);  // one on each edge at most
}

TEST(TextPresenter, NothingIsRedrawnWhileNothingChanges) {
  Screen screen;
  platform::VideoState video = MagentaPage();
  EXPECT_FALSE(screen.Present(video, kCursorShownNs).empty());
  // 60 ms is still short of the 120 ms at which the cursor is hidden, so no cell looks different.
  EXPECT_TRUE(screen.Present(video, kCursorShownNs + 50'000'000).empty());
}

TEST(TextPresenter, ACursorPhaseChangeRedrawsOnlyTheCursorCell) {
  Screen screen;
  platform::VideoState video = MagentaPage();
  screen.Present(video, kCursorShownNs);
  const int underline_y = 14 * 16 + 13;
  EXPECT_EQ(screen.PictureAt(45 * 9 + 4, underline_y), Colour(14));
  const std::vector<platform::ScreenRect> pushed = screen.Present(video, kCursorHiddenNs);
  ASSERT_FALSE(pushed.empty());
  EXPECT_EQ(screen.PictureAt(45 * 9 + 4, underline_y), Colour(5));
  int area = 0;
  for (const auto& rect : pushed) area += rect.width * rect.height;
  // A cell no larger than a tile crosses at most one tile boundary each way, so two by two tiles
  // hold it.
  EXPECT_LE(area, 4 * platform::DirtyTiles::kTileSize * platform::DirtyTiles::kTileSize);
}

TEST(TextPresenter, BlinkingCellsFollowTheBlinkPhase) {
  Screen screen;
  platform::VideoState video = MagentaPage();
  // Bit 7 of the attribute makes a cell blink: 0x9B is 0x1B with that bit set, so both cells have
  // colour 11 on 1 and differ in the blink alone.
  video.CellAt(32, 3) = {0xDB, 0x9B};  // blinking light cyan on blue
  video.CellAt(33, 3) = {0xDB, 0x1B};  // steady
  screen.Present(video, kCursorShownNs);
  EXPECT_EQ(screen.PictureAt(32 * 9 + 4, 3 * 16 + 8), Colour(11));
  screen.Present(video, kBlinkHiddenNs);
  EXPECT_EQ(screen.PictureAt(32 * 9 + 4, 3 * 16 + 8), Colour(1));
  EXPECT_EQ(screen.PictureAt(33 * 9 + 4, 3 * 16 + 8), Colour(11));
}

TEST(TextPresenter, AChangedCellIsRedrawnAndInvalidateRedrawsEverything) {
  Screen screen;
  platform::VideoState video = MagentaPage();
  screen.Present(video, kCursorShownNs);
  video.CellAt(10, 20) = {0xDB, 0x5E};
  EXPECT_FALSE(screen.Present(video, kCursorShownNs).empty());
  EXPECT_EQ(screen.PictureAt(10 * 9 + 4, 20 * 16 + 8), Colour(14));
  // Clearing the surface behind the presenter's back leaves its memory of the drawn cells as it
  // was; without Invalidate the next call would find nothing changed and leave the window black.
  platform::ClearSurface(screen.surface.surface);
  screen.presenter.Invalidate();
  screen.Present(video, kCursorShownNs);
  EXPECT_EQ(screen.PictureAt(10 * 9 + 4, 20 * 16 + 8), Colour(14));
  EXPECT_EQ(screen.PictureAt(300, 100), Colour(5));
}

TEST(TextPresenter, AtEveryScaleRedrawingChangedCellsEndsEqualToDrawingThePageAnew) {
  for (const auto& [width, height] : {std::pair{1366, 768}, std::pair{1920, 1080}, std::pair{2560, 1440},
                                      std::pair{1280, 1024}, std::pair{1000, 700}, std::pair{3840, 2160}}) {
    std::mt19937 random(static_cast<unsigned>(width));
    Screen screen(width, height);
    platform::VideoState video = MagentaPage();
    int64_t elapsed_ns = kCursorShownNs;
    for (int round = 0; round < 40; ++round) {
      // A few cells change, blinking or not; the cursor moves; time goes on through the phases.
      for (int change = static_cast<int>(random() % 6); change > 0; --change) {
        video.CellAt(random() % 80, random() % 25) = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
      }
      if (random() % 4 == 0) {
        video.cursor_column = static_cast<int>(random() % 80);
        video.cursor_row = static_cast<int>(random() % 25);
      }
      elapsed_ns += static_cast<int64_t>(random() % 200) * 1'000'000;
      screen.Present(video, elapsed_ns);
    }
    // The fresh presenter draws the final page once at the same elapsed time, so both are in the
    // same phase. Comparing the whole surface also catches a blended edge that kept a neighbour's
    // old colour.
    Screen fresh(width, height);
    fresh.Present(video, elapsed_ns);
    EXPECT_EQ(screen.surface.pixels, fresh.surface.pixels) << width << "x" << height;
  }
}

TEST(TextPresenter, ACursorPhaseChangeAtAnyScaleRedrawsLittleMoreThanTheCursorCell) {
  for (const auto& [width, height] : {std::pair{1366, 768}, std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    Screen screen(width, height);
    platform::VideoState video = MagentaPage();
    screen.Present(video, kCursorShownNs);
    int area = 0;
    for (const auto& rect : screen.Present(video, kCursorHiddenNs)) area += rect.width * rect.height;
    // The cell and the blended pixels on its edges, rounded out to whole tiles.
    const int cell_width = screen.layout.rect.width / 80 + 2;
    const int cell_height = screen.layout.rect.height / 25 + 2;
    const int tile = platform::DirtyTiles::kTileSize;
    // Rounds the cell up to whole tiles and adds one for a cell that starts inside a tile. At
    // 1366x768 the cell counts as 1024 / 80 + 2 = 14 pixels wide; if tiles were 16 wide, that
    // would make 2 across.
    const int tiles_across = (cell_width + tile - 1) / tile + 1;
    const int tiles_down = (cell_height + tile - 1) / tile + 1;
    EXPECT_GT(area, 0) << width << "x" << height;
    EXPECT_LE(area, tiles_across * tiles_down * tile * tile) << width << "x" << height;
  }
}

}  // namespace
