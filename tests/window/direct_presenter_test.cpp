// The direct presenter against a full conversion: painted rectangle by
// rectangle into a canvas in memory, after any sequence of plots, palette
// changes and clears the picture equals a whole repaint of the same video
// state, at a scale of 1 and at non-integer scales; and the requests it makes
// for a step's changes.
#include "platform/display/window/direct_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/display/render/picture_blit.h"
#include "platform/display/vga_colours.h"
#include "platform/display/window/indexed_screen_rects.h"
#include "tests/render/memory_surface.h"
#include "tests/support/graphics_changes.h"
#include "tests/window/stretched_layout.h"

namespace {

using platform::DirectPresenter;
using testing_support::OpenPicture;
using testing_support::Plot;
using testing_support::SetEntry;
using window_testing::MemorySurface;
using window_testing::StretchedLayout;

// Paints rectangles into a surface as an X server would, and keeps what it was asked for.
class MemoryCanvas : public platform::DirectCanvas {
 public:
  explicit MemoryCanvas(const platform::PixelSurface& surface) : surface_(surface) {}
  void PaintRects(platform::Rgb colour, const platform::ScreenRect* rects, size_t count, bool single_pixels) override {
    ++requests;
    for (size_t place = 0; place < count; ++place) {
      const platform::ScreenRect& rect = rects[place];
      if (single_pixels) {
        EXPECT_TRUE(rect.width == 1 && rect.height == 1);
      }
      for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) surface_.Row(y)[x] = surface_.format.Pack(colour);
      }
    }
    rects_painted += count;
  }
  int requests = 0;
  size_t rects_painted = 0;

 private:
  platform::PixelSurface surface_;
};

platform::PackedColours PackedPalette(const platform::VideoState& video, const platform::PixelFormat& format) {
  platform::PackedColours colours{};
  for (int index = 0; index < 256; ++index)
    colours[index] = format.Pack(platform::PaletteEntryRgb(video.palette[index]));
  return colours;
}

void RepaintWhole(const platform::VideoState& video, const platform::PictureLayout& layout,
                  const platform::PixelSurface& surface) {
  platform::ConvertWholePicture(video.framebuffer.data(), layout, PackedPalette(video, surface.format), surface);
}

// The pixels of `shown` that differ from a whole repaint of `video` onto black (the first few reported).
int DifferencesFromAWholeRepaint(const platform::VideoState& video, const platform::PictureLayout& layout,
                                 const MemorySurface& shown) {
  MemorySurface reference(shown.surface.width, shown.surface.height);
  platform::ClearSurface(reference.surface);
  RepaintWhole(video, layout, reference.surface);
  int differences = 0;
  for (int y = 0; y < shown.surface.height; ++y) {
    for (int x = 0; x < shown.surface.width; ++x) {
      if (shown.At(x, y) == reference.At(x, y)) continue;
      if (++differences <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << shown.At(x, y) << " instead of "
                      << reference.At(x, y);
      }
    }
  }
  return differences;
}

struct Scene {
  const char* name;
  int width;
  int height;
  platform::ScreenRect picture;  // centred in a window with as much border on each side as on its left and top
};

class DirectDrawing : public ::testing::TestWithParam<Scene> {};

TEST_P(DirectDrawing, EndsEqualToAWholeRepaintAfterRandomPlotsPaletteChangesAndClears) {
  const Scene scene = GetParam();
  const int window_width = scene.picture.x * 2 + scene.picture.width;
  const int window_height = scene.picture.y * 2 + scene.picture.height;
  std::mt19937 random(77u + scene.width);
  platform::VideoState video;
  OpenPicture(video, scene.width, scene.height, random);
  const platform::PictureLayout layout = StretchedLayout(scene.width, scene.height, scene.picture);
  ASSERT_TRUE(DirectPresenter::CanDraw(layout));
  MemorySurface shown(window_width, window_height);
  platform::ClearSurface(shown.surface);
  MemoryCanvas canvas(shown.surface);
  DirectPresenter presenter;
  int drawn = 0;
  int repainted = 0;
  for (int round = 0; round < 150; ++round) {
    testing_support::ChangeAtRandom(video, random);
    const DirectPresenter::Outcome outcome = presenter.Present(video, layout, &canvas);
    if (outcome == DirectPresenter::Outcome::kRepaintWhole) {
      RepaintWhole(video, layout, shown.surface);
      ++repainted;
    }
    drawn += outcome == DirectPresenter::Outcome::kDrawn;

    ASSERT_EQ(DifferencesFromAWholeRepaint(video, layout, shown), 0) << "round " << round;
  }
  // Both ways were taken: the test would prove little if everything went one way.
  EXPECT_GT(drawn, 50);
  EXPECT_GT(repainted, 3);
}

INSTANTIATE_TEST_SUITE_P(Scenes, DirectDrawing,
                         ::testing::Values(Scene{"scale_1", 320, 200, {5, 3, 320, 200}},
                                           Scene{"scale_3_125_by_3_75", 320, 200, {12, 7, 1000, 750}},
                                           Scene{"scale_1_6", 640, 480, {0, 0, 1024, 768}},
                                           Scene{"scale_1_25_by_1_28", 800, 600, {3, 0, 1000, 768}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The light show's step on a picture full of lights: each change is one request over rectangles that are ready.
class DirectDrawingOfAStep : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenPicture(video_, 320, 200, random_);
    for (uint32_t offset = 0; offset < video_.framebuffer.size(); ++offset) {
      Plot(video_, offset, static_cast<uint8_t>(1 + offset % 255));  // no pixel left at index 0
    }
    ASSERT_EQ(presenter_.Present(video_, layout_, &canvas_), DirectPresenter::Outcome::kRepaintWhole);
  }

  std::mt19937 random_{5};
  platform::VideoState video_;
  platform::PictureLayout layout_ = StretchedLayout(320, 200, {0, 0, 320, 200});
  MemorySurface shown_{320, 200};
  MemoryCanvas canvas_{shown_.surface};
  DirectPresenter presenter_;
};

TEST_F(DirectDrawingOfAStep, APaletteChangeIsOneRequestForEveryPixelOfItsIndex) {
  SetEntry(video_, 7, {1, 2, 3});
  EXPECT_EQ(presenter_.Present(video_, layout_, &canvas_), DirectPresenter::Outcome::kDrawn);
  EXPECT_EQ(canvas_.requests, 1);
  EXPECT_EQ(canvas_.rects_painted, presenter_.Rects().RectsOf(7).size());
  EXPECT_EQ(canvas_.rects_painted, 64000u / 255 + 1);
}

TEST_F(DirectDrawingOfAStep, PlotsAreOneRequestForEachIndexAndARecolouredIndexCoversItsNewPixels) {
  Plot(video_, 10, 40);
  Plot(video_, 20, 40);
  Plot(video_, 30, 41);
  Plot(video_, 40, 99);
  SetEntry(video_, 99, {9, 9, 9});
  EXPECT_EQ(presenter_.Present(video_, layout_, &canvas_), DirectPresenter::Outcome::kDrawn);
  // Index 40 (two plots), index 41, and index 99 whole with the pixel just plotted.
  EXPECT_EQ(canvas_.requests, 3);
  EXPECT_EQ(canvas_.rects_painted, 3 + presenter_.Rects().RectsOf(99).size());
  EXPECT_EQ(shown_.At(40, 0), shown_.surface.format.Pack(platform::PaletteEntryRgb({9, 9, 9})));
}

TEST_F(DirectDrawingOfAStep, WritesThatChangeNothingSendNothing) {
  Plot(video_, 10, video_.framebuffer[10]);
  const platform::PaletteColour colour = video_.palette[5];
  SetEntry(video_, 5, {0, 0, 0});
  SetEntry(video_, 5, colour);  // lit and put back between two presents
  EXPECT_EQ(presenter_.Present(video_, layout_, &canvas_), DirectPresenter::Outcome::kUpToDate);
  EXPECT_EQ(canvas_.requests, 0);
}

TEST_F(DirectDrawingOfAStep, AnIndexOverMostOfThePictureIsLeftToAWholeRepaint) {
  for (uint32_t offset = 0; offset < 50000; ++offset) Plot(video_, offset, 3);
  SetEntry(video_, 3, {60, 0, 0});
  EXPECT_EQ(presenter_.Present(video_, layout_, &canvas_), DirectPresenter::Outcome::kRepaintWhole);
  EXPECT_EQ(canvas_.requests, 0);
  // The rectangles moved all the same, so a small change afterwards is drawn again.
  EXPECT_EQ(presenter_.Rects().RectsOf(3).size(),
            static_cast<size_t>(std::count(video_.framebuffer.begin(), video_.framebuffer.end(), 3)));
  SetEntry(video_, 4, {0, 60, 0});
  EXPECT_EQ(presenter_.Present(video_, layout_, &canvas_), DirectPresenter::Outcome::kDrawn);
}

TEST_F(DirectDrawingOfAStep, NoCanvasMeansAWholeRepaintComesAnyway) {
  SetEntry(video_, 7, {1, 2, 3});
  EXPECT_EQ(presenter_.Present(video_, layout_, nullptr), DirectPresenter::Outcome::kRepaintWhole);
  SetEntry(video_, 8, {1, 2, 3});
  EXPECT_EQ(presenter_.Present(video_, layout_, &canvas_), DirectPresenter::Outcome::kDrawn);
  EXPECT_EQ(canvas_.requests, 1);  // index 7 was taken as shown by the repaint
}

// The 1024x768 show's picture early on, scaled by 1.41 as on a 1920x1080 screen: black with a few thousand lights.
TEST(DirectDrawingOfTheBackground, AFlashIsOneFillOfThePictureWithTheLightsOverItNotAWholeRepaint) {
  std::mt19937 random(11);
  platform::VideoState video;
  OpenPicture(video, 1024, 768, random);
  SetEntry(video, 0, {0, 0, 0});
  const platform::PictureLayout layout = StretchedLayout(1024, 768, {240, 0, 1440, 1080});
  MemorySurface shown(1920, 1080);
  platform::ClearSurface(shown.surface);
  MemoryCanvas canvas(shown.surface);
  DirectPresenter presenter;
  ASSERT_EQ(presenter.Present(video, layout, &canvas), DirectPresenter::Outcome::kRepaintWhole);
  RepaintWhole(video, layout, shown.surface);
  for (int light = 0; light < 3000; ++light) {
    Plot(video, random() % video.framebuffer.size(), static_cast<uint8_t>(1 + random() % 255));
  }
  ASSERT_EQ(presenter.Present(video, layout, &canvas), DirectPresenter::Outcome::kDrawn);

  // The flash comes in the same present as a light put out and a light of its own colour put on another.
  Plot(video, 1000, 0);
  Plot(video, 2000, 17);
  SetEntry(video, 17, {5, 6, 7});
  SetEntry(video, 0, {40, 0, 63});
  canvas.requests = 0;
  canvas.rects_painted = 0;
  ASSERT_EQ(presenter.Present(video, layout, &canvas), DirectPresenter::Outcome::kDrawn);
  int lit_indices = 0;
  size_t lights = 0;
  for (int index = 1; index < 256; ++index) {
    lit_indices += !presenter.Rects().RectsOf(index).empty();
    lights += presenter.Rects().RectsOf(index).size();
  }
  EXPECT_EQ(canvas.requests, 1 + lit_indices);
  EXPECT_EQ(canvas.rects_painted, 1 + lights);
  EXPECT_EQ(DifferencesFromAWholeRepaint(video, layout, shown), 0);

  SetEntry(video, 0, {0, 0, 0});
  ASSERT_EQ(presenter.Present(video, layout, &canvas), DirectPresenter::Outcome::kDrawn);
  EXPECT_EQ(DifferencesFromAWholeRepaint(video, layout, shown), 0);
}

// Every rectangle is filed under the index its pixel holds, once, and shows the window pixels the layout gives it.
void ExpectFiledAsHeld(const platform::IndexedScreenRects& rects, const std::vector<uint8_t>& indices,
                       const platform::PictureLayout& layout) {
  std::vector<int> times_filed(indices.size(), 0);
  for (int index = 0; index < 256; ++index) {
    for (const platform::ScreenRect& rect : rects.RectsOf(static_cast<uint8_t>(index))) {
      const int x = layout.columns.source_of[rect.x - layout.rect.x];
      const int y = layout.rows.source_of[rect.y - layout.rect.y];
      const uint32_t offset = static_cast<uint32_t>(y * layout.source_width + x);
      ++times_filed[offset];
      ASSERT_EQ(indices[offset], index) << "pixel " << x << "," << y;
      ASSERT_EQ(rect.width, layout.columns.first[x + 1] - layout.columns.first[x]);
      ASSERT_EQ(rect.height, layout.rows.first[y + 1] - layout.rows.first[y]);
    }
  }
  for (size_t offset = 0; offset < indices.size(); ++offset) ASSERT_EQ(times_filed[offset], 1) << offset;
}

TEST(IndexedScreenRects, RandomMovesKeepEveryBoxFiledUnderTheIndexItsPixelHolds) {
  const platform::PictureLayout layout = StretchedLayout(7, 5, {3, 2, 17, 11});
  std::mt19937 random(3);
  std::vector<uint8_t> indices(35);
  for (uint8_t& index : indices) index = static_cast<uint8_t>(random() % 3);
  platform::IndexedScreenRects rects;
  rects.Rebuild(indices.data(), layout);
  ExpectFiledAsHeld(rects, indices, layout);
  for (int move = 0; move < 2000; ++move) {
    const uint32_t offset = random() % 35;
    const uint8_t index = static_cast<uint8_t>(random() % 3);
    if (index == indices[offset]) continue;
    indices[offset] = index;
    rects.Move(offset, index);
    ASSERT_NO_FATAL_FAILURE(ExpectFiledAsHeld(rects, indices, layout)) << "after move " << move;
  }
}

TEST(DirectDrawingLayouts, APictureShrunkSoThatSomePixelsCoverNothingIsNotDrawnDirectly) {
  EXPECT_FALSE(DirectPresenter::CanDraw(StretchedLayout(1024, 768, {0, 0, 800, 600})));
  EXPECT_FALSE(DirectPresenter::CanDraw(StretchedLayout(320, 200, {32700, 0, 320, 200})));
  EXPECT_TRUE(DirectPresenter::CanDraw(StretchedLayout(1024, 768, {128, 0, 1024, 768})));
}

}  // namespace
