// The incremental graphics presenter against a full conversion: after any
// sequence of plots, clears and palette changes both show the same picture,
// and the pushed rectangles hold every pixel that changed.
#include "platform/display/render/graphics_presenter.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/display/render/full_repaint_presenter.h"
#include "platform/display/vga_colours.h"
#include "tests/render/memory_surface.h"
#include "tests/support/graphics_changes.h"

namespace {

using testing_support::ChangeAtRandom;
using testing_support::OpenPicture;
using testing_support::Plot;
using testing_support::SetEntry;
using window_testing::MemorySurface;

// Draws changing pictures through one long-lived GraphicsPresenter and checks both the surface and
// the rectangles it marks dirty. The presenter, the shown surface and the video state belong
// together across calls, since each Present updates what the previous one left on the surface. The
// random test compares every round with a fresh full repaint. The others first present once and
// discard those rectangles with TakeRects, so that what is dirty afterwards comes from the one
// change under test.
struct Scene {
  int width;
  int height;
  int window_width;
  int window_height;
};

bool Inside(const std::vector<platform::ScreenRect>& rects, int x, int y) {
  for (const auto& rect : rects) {
    if (x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height) return true;
  }
  return false;
}

class IncrementalPresenter : public ::testing::TestWithParam<Scene> {};

TEST_P(IncrementalPresenter, EndsEqualToAFullConversionAfterRandomPlotsAndPaletteChanges) {
  const Scene scene = GetParam();
  // The seed depends on the picture width alone, so scenes of equal width start from the same
  // random sequence in different windows.
  std::mt19937 random(20240601u + scene.width);
  platform::VideoState video;
  OpenPicture(video, scene.width, scene.height, random);
  const platform::PixelFormat format{0, 8, 16};
  const platform::PictureLayout layout =
      platform::LayOutPicture(scene.width, scene.height, scene.window_width, scene.window_height);
  // This surface and the presenter outlive the rounds, so a pixel missed in one round stays wrong
  // and is found by the comparison. Clearing first replaces the surface's filler value, which
  // would otherwise differ from the reference in the borders around the picture.
  MemorySurface shown(scene.window_width, scene.window_height, format);
  platform::ClearSurface(shown.surface);
  platform::GraphicsPresenter presenter;

  for (int round = 0; round < 120; ++round) {
    ChangeAtRandom(video, random);

    const std::vector<uint32_t> before = shown.pixels;
    // A new grid each round keeps marks of earlier rounds from hiding a change that was not marked
    // in this one.
    platform::DirtyTiles dirty;
    dirty.Reset(scene.window_width, scene.window_height);
    presenter.Present(video, video.palette, shown.surface, layout, dirty);
    const std::vector<platform::ScreenRect> pushed = dirty.TakeRects();

    // The reference gets a new surface and a new presenter each round, so nothing from an earlier
    // round can leak into it.
    MemorySurface reference(scene.window_width, scene.window_height, format);
    platform::ClearSurface(reference.surface);
    platform::FullRepaintPresenter full;
    platform::DirtyTiles unused;
    unused.Reset(scene.window_width, scene.window_height);
    full.Present(video, video.palette, reference.surface, layout, unused);

    // Stops reporting after about five differences, so that one broken round does not flood the
    // log with a message for each pixel of the window.
    int differences = 0;
    for (int y = 0; y < scene.window_height && differences < 5; ++y) {
      for (int x = 0; x < scene.window_width && differences < 5; ++x) {
        if (shown.At(x, y) != reference.At(x, y)) {
          ++differences;
          ADD_FAILURE() << "round " << round << " pixel " << x << "," << y << " shows " << std::hex << shown.At(x, y)
                        << " instead of " << reference.At(x, y);
        }
        // Rows are pitch_pixels apart, not window_width: in a 1280-wide window the pitch is 1287,
        // so pixel (3, 2) is at 2 * 1287 + 3 = 2577.
        const size_t place = static_cast<size_t>(y) * shown.surface.pitch_pixels + x;
        // This checks one direction: a changed pixel must be pushed, but pushing an unchanged one
        // is no failure here.
        if (before[place] != shown.pixels[place] && !Inside(pushed, x, y)) {
          ++differences;
          ADD_FAILURE() << "round " << round << " pixel " << x << "," << y << " changed but was not pushed";
        }
      }
    }
    ASSERT_EQ(differences, 0);
  }
}

// The last two scenes are the tight ones. 640x480 in 700x500 becomes 666x500, a scale of about
// 1.04, where few source pixels get a second window pixel. 800x600 in 640x480 shrinks to 0.8,
// where some source pixels get none.
INSTANTIATE_TEST_SUITE_P(Scenes, IncrementalPresenter,
                         // Whole-number scales, and scales of 1.25, 4.5 by 5.4, 1.6, 1.28 and 1.4: the
                         // incremental recolouring fills blocks of either size in each axis.
                         ::testing::Values(Scene{320, 200, 1280, 1024}, Scene{1024, 768, 1024, 768},
                                           Scene{1024, 768, 1280, 1024}, Scene{320, 200, 1920, 1080},
                                           Scene{640, 480, 1366, 768}, Scene{800, 600, 1366, 768},
                                           Scene{1024, 768, 1920, 1080}, Scene{640, 480, 700, 500},
                                           Scene{800, 600, 640, 480}),
                         [](const auto& info) {
                           // GoogleTest needs a unique name of letters, digits and underscores for
                           // each scene, such as 320x200_in_1280x1024. Listing the same scene
                           // twice would break that.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_in_" +
                                  std::to_string(info.param.window_width) + "x" +
                                  std::to_string(info.param.window_height);
                         });

TEST(IncrementalPresenterCost, APaletteWriteThatChangesNothingPushesNothing) {
  std::mt19937 random(7);
  platform::VideoState video;
  OpenPicture(video, 320, 200, random);
  // Entry 0 has to be black before the first Present, so that the later SetEntry writes the value
  // already on show.
  video.palette[0] = {0, 0, 0};
  const platform::PictureLayout layout = platform::LayOutPicture(320, 200, 1280, 1024);
  MemorySurface shown(1280, 1024);
  platform::GraphicsPresenter presenter;
  platform::DirtyTiles dirty;
  dirty.Reset(1280, 1024);
  presenter.Present(video, video.palette, shown.surface, layout, dirty);
  dirty.TakeRects();
  SetEntry(video, 0, {0, 0, 0});  // the black reset after a step
  presenter.Present(video, video.palette, shown.surface, layout, dirty);
  EXPECT_TRUE(dirty.Empty());
}

// A flash held for a frame after the program already turned the background black again: that frame shows the
// flash, and the next, given the program's palette with no generation changed since, shows black again.
TEST(IncrementalPresenterPalette, AHeldFlashIsShownAndTakenOffAgainWithoutAGenerationChange) {
  std::mt19937 random(9);
  platform::VideoState video;
  OpenPicture(video, 320, 200, random);
  SetEntry(video, 0, {0, 0, 0});
  const platform::PictureLayout layout = platform::LayOutPicture(320, 200, 1280, 1024);
  MemorySurface shown(1280, 1024);
  platform::GraphicsPresenter presenter;
  platform::DirtyTiles dirty;
  dirty.Reset(1280, 1024);
  presenter.Present(video, video.palette, shown.surface, layout, dirty);
  dirty.TakeRects();
  const uint32_t black = shown.surface.format.Pack(platform::PaletteEntryRgb({0, 0, 0}));
  const platform::PaletteColour flash_colour{50, 10, 0};
  const uint32_t flash = shown.surface.format.Pack(platform::PaletteEntryRgb(flash_colour));
  // The picture starts at y = 32, so this window pixel shows source pixel (160, 100). The test
  // needs it to be black at the start, otherwise the flash in entry 0 could not be seen there.
  ASSERT_EQ(shown.At(640, 512), black);

  // The flash goes into a copy. The video state and its own palette stay as they are, so the
  // presenter has to notice the difference from the palette it is handed.
  platform::Palette held = video.palette;
  held[0] = flash_colour;
  presenter.Present(video, held, shown.surface, layout, dirty);
  EXPECT_FALSE(dirty.TakeRects().empty());
  EXPECT_EQ(shown.At(640, 512), flash);

  presenter.Present(video, video.palette, shown.surface, layout, dirty);
  EXPECT_FALSE(dirty.TakeRects().empty());
  EXPECT_EQ(shown.At(640, 512), black);
}

TEST(IncrementalPresenterCost, OnePlotPushesOnlyTheTilesAroundItsBlock) {
  std::mt19937 random(8);
  platform::VideoState video;
  OpenPicture(video, 320, 200, random);
  const platform::PictureLayout layout = platform::LayOutPicture(320, 200, 1280, 1024);
  MemorySurface shown(1280, 1024);
  platform::GraphicsPresenter presenter;
  platform::DirtyTiles dirty;
  dirty.Reset(1280, 1024);
  presenter.Present(video, video.palette, shown.surface, layout, dirty);
  dirty.TakeRects();
  // Offset 32050 is column 50 of row 100. At 4 by 4.8 it covers window columns 200 to 203 and rows
  // 512 to 516.
  Plot(video, 100 * 320 + 50, 200);
  presenter.Present(video, video.palette, shown.surface, layout, dirty);
  const std::vector<platform::ScreenRect> pushed = dirty.TakeRects();
  int area = 0;
  for (const auto& rect : pushed) area += rect.width * rect.height;
  EXPECT_GE(area, 4 * 4);
  // A block smaller than a tile can straddle at most two tiles in each axis, hence four tiles at
  // most.
  EXPECT_LE(area, 4 * platform::DirtyTiles::kTileSize * platform::DirtyTiles::kTileSize);
  // One pixel in from the block's top left corner: (201, 513).
  EXPECT_EQ(shown.At(50 * 4 + 1, 32 + 100 * 960 / 200 + 1),
            shown.surface.format.Pack(platform::PaletteEntryRgb(video.palette[200])));
}

}  // namespace
