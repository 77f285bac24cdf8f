// The text presenter redraws a cell only when its look changes, and the
// scaled picture puts each cell's colours where the cell is on the screen.
#include "platform/display/render/text_presenter.h"

#include <gtest/gtest.h>

#include "platform/display/vga_colours.h"
#include "tests/render/memory_surface.h"

namespace {

using window_testing::MemorySurface;

constexpr int64_t kCursorShownNs = 10'000'000;    // frame 0
constexpr int64_t kCursorHiddenNs = 120'000'000;  // frame 8
constexpr int64_t kBlinkHiddenNs = 240'000'000;   // frame 16

struct Screen {
  Screen() : surface(1280, 1024) { platform::ClearSurface(surface.surface); }
  std::vector<platform::ScreenRect> Present(const platform::VideoState& video, int64_t elapsed_ns) {
    platform::DirtyTiles dirty;
    dirty.Reset(1280, 1024);
    presenter.Present(video, elapsed_ns, surface.surface, layout, dirty);
    return dirty.TakeRects();
  }
  // The window pixel in the middle of the picture pixel (x, y) of the 720x400 text picture.
  uint32_t PictureAt(int x, int y) const {
    return surface.At(layout.columns.first[x],
                      layout.rows.first[y] + (layout.rows.first[y + 1] - layout.rows.first[y]) / 2);
  }
  platform::PictureLayout layout = platform::LayOutPicture(720, 400, 1280, 1024);
  MemorySurface surface;
  platform::TextPresenter presenter;
};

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
  EXPECT_EQ(screen.PictureAt(719, 399), Colour(15));
  EXPECT_EQ(screen.PictureAt(9 + 4, 8), Colour(5));
  // Outside the 4:3 picture the window is black.
  EXPECT_EQ(screen.surface.At(10, 10), 0u);
  EXPECT_EQ(screen.surface.At(1270, 1000), 0u);
}

TEST(TextPresenter, NothingIsRedrawnWhileNothingChanges) {
  Screen screen;
  platform::VideoState video = MagentaPage();
  EXPECT_FALSE(screen.Present(video, kCursorShownNs).empty());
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
  EXPECT_LE(area, 4 * platform::DirtyTiles::kTileSize * platform::DirtyTiles::kTileSize);
}

TEST(TextPresenter, BlinkingCellsFollowTheBlinkPhase) {
  Screen screen;
  platform::VideoState video = MagentaPage();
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
  platform::ClearSurface(screen.surface.surface);
  screen.presenter.Invalidate();
  screen.Present(video, kCursorShownNs);
  EXPECT_EQ(screen.PictureAt(10 * 9 + 4, 20 * 16 + 8), Colour(14));
  EXPECT_EQ(screen.PictureAt(300, 100), Colour(5));
}

}  // namespace
