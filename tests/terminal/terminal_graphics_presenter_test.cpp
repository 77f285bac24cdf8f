// The graphics picture on a model terminal: 4:3 geometry, brightest-pixel
// downscaling, palette changes, and only changed cells written.
#include "platform/display/terminal/terminal_graphics_presenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/display/terminal/colour_mapping.h"
#include "tests/support/show_model.h"
#include "tests/terminal/screen_model.h"

namespace {

using platform::BrightestDownscaler;
using platform::ColourDepth;
using platform::GraphicsEncoding;
using platform::PaletteColour;
using platform::PictureArea;
using platform::TerminalCapabilities;
using platform::TerminalColour;
using platform::TerminalGraphicsPresenter;
using platform::TerminalSize;
using platform::VideoState;
using terminal_testing::ScreenModel;

// Palette entry 0 is left at VideoState's default, and the tests that look for Rgb of {0, 0, 0} as
// background rely on that default being black.
VideoState BlackPicture(int width, int height) {
  VideoState video;
  video.mode = platform::ScreenMode::kGraphics;
  video.graphics_width = width;
  video.graphics_height = height;
  video.framebuffer.assign(static_cast<size_t>(width) * height, 0);
  // The framebuffer was filled without going through Plot, so the record of plots is told that
  // every pixel may have changed.
  video.plots.RecordWholePicture();
  return video;
}

// Keeps the framebuffer and the record of plots in step: a pixel changed in only one of them would
// go unnoticed or be looked at for nothing. There is no range check, so x and y must lie inside
// the picture. On a 320 pixel wide picture (319, 199) is offset 199 * 320 + 319 = 63999.
void Plot(VideoState& video, int x, int y, uint8_t index) {
  const uint32_t offset = static_cast<uint32_t>(y * video.graphics_width + x);
  video.framebuffer[offset] = index;
  video.plots.RecordPlot(offset);
}

// The colour a 24-bit terminal should show for a palette entry, whose parts run from 0 to 63. It
// uses the display's own conversion, so tests that compare with it check where colours land, not
// the conversion. The kind is part of the colour, so tests on a 256 colour terminal spell out
// their colours instead.
TerminalColour Rgb(const PaletteColour& colour) {
  const platform::Rgb rgb = platform::PaletteEntryRgb(colour);
  return TerminalColour{TerminalColour::Kind::kRgb, 0, rgb.red, rgb.green, rgb.blue};
}

// Every picture pixel the model shows, upper and lower half of each cell, row by row.
struct ShownPixel {
  // The cell on the terminal, counted from 0 and not from the picture area's corner.
  int column, row;
  bool upper;
  TerminalColour colour;
};
// A cell whose halves both differ gives two entries, the upper one first. The whole screen is
// searched, margins included, so an exact count also proves that the margins beside the picture
// hold the background colour.
std::vector<ShownPixel> PixelsNotOf(const ScreenModel& model, int columns, int rows, const TerminalColour& background) {
  std::vector<ShownPixel> pixels;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const terminal_testing::CellHalves halves = model.HalvesAt(column, row);
      if (halves.upper != background) pixels.push_back({column, row, true, halves.upper});
      if (halves.lower != background) pixels.push_back({column, row, false, halves.lower});
    }
  }
  return pixels;
}

// The block that holds a pixel when `pixels` are split evenly into `blocks`, each at least one pixel.
int BlockContaining(int pixel, int pixels, int blocks) {
  // Worked out separately from the downscaler, so the tests do not take its own word for the
  // split. With 200 pixels in 120 blocks, block 0 holds pixel 0, block 1 runs from 200 / 120 = 1
  // up to 400 / 120 = 3 and holds pixels 1 and 2.
  for (int block = 0; block < blocks; ++block) {
    const int start = std::min(block * pixels / blocks, pixels - 1);
    // With more blocks than pixels the division can give an empty block, which this widens to one
    // pixel. With 320 pixels in 400 blocks, block 1 would run from 0 to 1 and block 0 from 0 to 0;
    // both then hold pixel 0.
    const int end = std::max((block + 1) * pixels / blocks, start + 1);
    // Where several blocks hold the pixel, the first one is returned.
    if (pixel >= start && pixel < end) return block;
  }
  // Reached only for a pixel outside the picture or without any blocks, since the blocks leave no
  // gap between 0 and the last pixel.
  return -1;
}

// The picture of 1024x768 has more pixels than the grid can have on any of these terminals, so
// only the terminal limits the area here. The picture's own limit has the next test.
TEST(PictureArea, FillsTheTerminalAtFourToThreeCentred) {
  const TerminalSize sizes[] = {{200, 60}, {80, 24}, {80, 25}, {300, 50}, {50, 100}, {133, 41}, {1, 1}, {2, 1}};
  for (const TerminalSize size : sizes) {
    for (const bool half_blocks : {true, false}) {
      const PictureArea area = platform::FitPictureArea(size, half_blocks, 1024, 768);
      const std::string name = std::to_string(size.columns) + "x" + std::to_string(size.rows);
      EXPECT_LE(area.left_column + area.columns, size.columns) << name;
      EXPECT_LE(area.top_row + area.rows, size.rows) << name;
      // The right margin minus the left one. An odd number of spare columns cannot be shared
      // evenly, so a difference of one is still centred.
      EXPECT_LE(std::abs((size.columns - area.columns - area.left_column) - area.left_column), 1) << name;
      EXPECT_LE(std::abs((size.rows - area.rows - area.top_row) - area.top_row), 1) << name;
      EXPECT_EQ(area.grid_width, area.columns) << name;
      // A half block cell shows two grid pixels, one above the other; without half blocks a cell
      // is one grid pixel.
      EXPECT_EQ(area.grid_height, half_blocks ? area.rows * 2 : area.rows) << name;
      // On tiny terminals whole cells are too coarse for the shape: the single cell of a 1x1
      // terminal has the shape 1 / (2 * 1) = 0.5, far from 4:3.
      if (size.columns >= 8 && size.rows >= 4) {
        // Cells are twice as tall as wide: the area's shape is columns : 2 rows.
        const double shape = static_cast<double>(area.columns) / (2.0 * area.rows);
        // Ten percent leaves room for rounding to whole cells. An area of 64 columns by 24 rows is
        // exact: 64 / 48 = 4 / 3.
        EXPECT_NEAR(shape, 4.0 / 3.0, 4.0 / 3.0 * 0.1) << name;
        // The largest such area: it touches the sides or the top and bottom.
        EXPECT_TRUE(area.columns >= size.columns - 1 || area.rows >= size.rows - 1) << name;
      }
    }
  }
}

// However large the terminal, a grid pixel is never finer than a picture pixel: the grid, and with it the memory
// and the work of a frame, stays within the mode's own size, and the picture stays centred at 4:3.
TEST(PictureArea, OnHugeTerminalsTheGridStaysWithinThePicturesPixels) {
  // 65535 is the largest size the system can report, as its window size fields have 16 bits. The
  // wide and low terminals are limited by their rows, the others mostly by the picture.
  const TerminalSize sizes[] = {{10000, 10000}, {40000, 60000}, {65535, 65535}, {65535, 30}, {400, 300}, {700, 60}};
  const struct { int width, height; } pictures[] = {{320, 200}, {640, 480}, {800, 600}, {1024, 768}};
  for (const TerminalSize size : sizes) {
    for (const auto& picture : pictures) {
      for (const bool half_blocks : {true, false}) {
        const PictureArea area = platform::FitPictureArea(size, half_blocks, picture.width, picture.height);
        const std::string name = std::to_string(picture.width) + "x" + std::to_string(picture.height) + " on " +
                                 std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                                 (half_blocks ? " with half blocks" : "");
        // Which side of the picture sets the limit depends on the cells. For 320x200 with half
        // blocks the height does: 200 grid rows at 4:3 take about 266 columns. Without them the
        // width does: 320 columns go with 120 rows.
        EXPECT_LE(area.grid_width, picture.width) << name;
        EXPECT_LE(area.grid_height, picture.height) << name;
        EXPECT_EQ(area.grid_height, half_blocks ? area.rows * 2 : area.rows) << name;
        EXPECT_LE(std::abs((size.columns - area.columns - area.left_column) - area.left_column), 1) << name;
        EXPECT_LE(std::abs((size.rows - area.rows - area.top_row) - area.top_row), 1) << name;
        const double shape = static_cast<double>(area.columns) / (2.0 * area.rows);
        // The tolerance can be tighter than in the test above because the areas are larger. The
        // smallest has 30 rows and about 80 columns, where one column more or less moves the shape
        // by 1.25 percent.
        EXPECT_NEAR(shape, 4.0 / 3.0, 4.0 / 3.0 * 0.02) << name;
        // The largest such area: it meets the terminal's sides, its top and bottom, or the picture's pixels.
        EXPECT_TRUE(area.columns >= size.columns - 1 || area.rows >= size.rows - 1 ||
                    area.grid_width >= picture.width - 2 || area.grid_height >= picture.height - 2)
            << name;
      }
    }
  }
}

// On a terminal of 40000x60000 cells a frame is as small as on any terminal the picture fills, and centred.
TEST(TerminalGraphicsPresenter, AHugeTerminalGetsThePictureCentredInBoundedBytes) {
  TerminalGraphicsPresenter presenter(TerminalCapabilities{ColourDepth::kTrueColour, true});
  const TerminalSize size{40000, 60000};
  VideoState video = BlackPicture(320, 200);
  video.palette[7] = PaletteColour{63, 63, 63};
  Plot(video, 0, 0, 7);
  std::string out;
  ASSERT_TRUE(presenter.Present(video, video.palette, size, out));
  // Even the bounded area has about 266 by 100 cells, so a frame that wrote a character for each
  // black cell would already be far over this limit.
  EXPECT_LT(out.size(), 1000u);
  const PictureArea area = platform::FitPictureArea(size, true, 320, 200);
  // The one lit pixel, at the picture's top left corner, is written in the cell at the area's top left corner.
  const std::string move_to_corner =
      "\x1b[" + std::to_string(area.top_row + 1) + ";" + std::to_string(area.left_column + 1) + "H";
  // The cursor sequence counts rows and columns from 1 while the area counts from 0, hence the
  // added ones.
  EXPECT_NE(out.find(move_to_corner), std::string::npos) << out;
  // Emptied so that the length checked below is that of the second frame alone, which has just one
  // newly lit pixel to show.
  out.clear();
  Plot(video, 319, 199, 7);
  EXPECT_TRUE(presenter.Present(video, video.palette, size, out));
  EXPECT_LT(out.size(), 1000u);
}

TEST(BrightestDownscaler, SingleLitPixelKeepsItsColourAnywhere) {
  const struct {
    int width, height, grid_width, grid_height;
  } geometries[] = {{1024, 768, 160, 120}, {320, 200, 160, 120}, {640, 480, 64, 48}, {320, 200, 400, 300}};
  // The first three grids are coarser than the picture and must not lose a lone pixel between
  // blocks; the last is finer, so there one pixel can fill several grid places.
  for (const auto& geometry : geometries) {
    const int places[][2] = {{0, 0},
                             {geometry.width - 1, geometry.height - 1},
                             {geometry.width / 2, geometry.height / 3},
                             {7, geometry.height - 1}};
    for (const auto& place : places) {
      VideoState video = BlackPicture(geometry.width, geometry.height);
      video.palette[0] = PaletteColour{0, 0, 0};
      video.palette[77] = PaletteColour{10, 40, 5};
      BrightestDownscaler downscaler;
      downscaler.Configure(geometry.width, geometry.height, geometry.grid_width, geometry.grid_height);
      // This first look takes in the black picture, so the pixel plotted next has to arrive as a
      // later change and not as part of the first look.
      downscaler.Update(video);
      Plot(video, place[0], place[1], 77);
      downscaler.Update(video);
      std::vector<uint8_t> indices;
      downscaler.BrightestIndices(video.palette, indices);
      const size_t lit = static_cast<size_t>(std::count(indices.begin(), indices.end(), 77));
      // At least one and not exactly one, because of the grid that is finer than the picture.
      EXPECT_GE(lit, 1u) << geometry.width << " at " << place[0] << "," << place[1];
      const int block_column = BlockContaining(place[0], geometry.width, geometry.grid_width);
      const int block_row = BlockContaining(place[1], geometry.height, geometry.grid_height);
      // The indices lie row by row. The bottom right pixel of 1024x768 on a 160x120 grid is in
      // block 159, 119, at index 119 * 160 + 159 = 19199.
      EXPECT_EQ(indices[static_cast<size_t>(block_row) * geometry.grid_width + block_column], 77);
    }
  }
}

TEST(BrightestDownscaler, BrightestWinsNotTheAverageNorTheMajority) {
  VideoState video = BlackPicture(64, 64);
  video.palette[1] = PaletteColour{12, 12, 12};  // dim grey, most of the block
  video.palette[2] = PaletteColour{63, 0, 0};    // bright red, one pixel
  video.palette[3] = PaletteColour{0, 0, 10};    // dark blue, one pixel
  // On the 8x8 grid configured below, a block is 8x8 pixels, so this fills exactly the block
  // behind indices[0]. After the two single plots it holds 62 grey pixels, one red and one blue.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) Plot(video, x, y, 1);
  }
  Plot(video, 3, 4, 2);
  Plot(video, 5, 5, 3);
  BrightestDownscaler downscaler;
  downscaler.Configure(64, 64, 8, 8);
  downscaler.Update(video);
  std::vector<uint8_t> indices;
  downscaler.BrightestIndices(video.palette, indices);
  EXPECT_EQ(indices[0], 2);
  // The palette decides: when red turns dark, the grey is the brightest.
  video.palette[2] = PaletteColour{1, 0, 0};
  // There is no Update in between and palette_generation is unchanged, so the new answer has to
  // come from the palette passed in. A remembered winner would still say 2.
  downscaler.BrightestIndices(video.palette, indices);
  EXPECT_EQ(indices[0], 1);
}

TEST(BrightestDownscaler, JournalUpdatesEqualAFreshLookAtThePicture) {
  // A fixed seed gives the same plots on each run, so a failing round can be repeated.
  std::mt19937 random(12345);
  VideoState video = BlackPicture(1024, 768);
  for (int index = 0; index < 256; ++index) {
    video.palette[index] = PaletteColour{static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
                                         static_cast<uint8_t>(random() % 64)};
  }
  BrightestDownscaler incremental;
  incremental.Configure(1024, 768, 160, 120);
  incremental.Update(video);
  for (int round = 0; round < 5; ++round) {
    for (int plot = 0; plot < 3000; ++plot) {
      Plot(video, static_cast<int>(random() % 1024), static_cast<int>(random() % 768),
           static_cast<uint8_t>(random() % 256));
    }
    // The clearing follows 3000 plots in the same round, so single plots and a whole picture
    // change reach one Update together. The round after it checks that plots on the cleared
    // picture are still followed.
    if (round == 3) {
      std::fill(video.framebuffer.begin(), video.framebuffer.end(), 0);
      video.plots.RecordWholePicture();
    }
    incremental.Update(video);
    // It has no earlier state to go by, so its result serves as the reference for the one that has
    // been updated all along.
    BrightestDownscaler fresh;
    fresh.Configure(1024, 768, 160, 120);
    fresh.Update(video);
    std::vector<uint8_t> incremental_indices, fresh_indices;
    incremental.BrightestIndices(video.palette, incremental_indices);
    fresh.BrightestIndices(video.palette, fresh_indices);
    EXPECT_EQ(incremental_indices, fresh_indices) << "round " << round;
  }
}

TEST(BrightestDownscaler, PaletteChangesBetweenPlotsEqualAFreshLookAtThePicture) {
  // Like the show: a plot and a palette change a step on a picture that fills up, with brightest pixels turning
  // dark, dark ones turning bright, and colours copied from other indices so brightness ties are common.
  std::mt19937 random(987);
  VideoState video = BlackPicture(320, 200);
  BrightestDownscaler incremental;
  incremental.Configure(320, 200, 160, 120);
  std::vector<uint8_t> incremental_indices, fresh_indices;
  for (int step = 0; step < 4000; ++step) {
    // The number of plots grows from 1 a step to 20 at the end, as 3999 / 200 is 19.
    for (int plot = 0; plot < 1 + step / 200; ++plot) {
      Plot(video, static_cast<int>(random() % 320), static_cast<int>(random() % 200),
           static_cast<uint8_t>(random() % 256));
    }
    const int changes = static_cast<int>(random() % 3);
    for (int change = 0; change < changes; ++change) {
      PaletteColour& entry = video.palette[random() % 256];
      switch (random() % 3) {
        case 0:
          entry = PaletteColour{63, 63, 63};
          break;
        case 1:
          // The copy gives two indices the same colour, so which of them a block reports must not
          // depend on the order of earlier changes, or the comparison with a fresh downscaler
          // fails.
          entry = video.palette[random() % 256];
          break;
        default:
          entry = PaletteColour{static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
                                static_cast<uint8_t>(random() % 64)};
      }
    }
    incremental.Update(video);
    if (step % 3 == 0) continue;  // frames skipped: changes pile up between looks
    incremental.BrightestIndices(video.palette, incremental_indices);
    // The indices are still asked for on steps that are not compared, so whatever the downscaler
    // keeps between looks is carried through many changes. Steps that are multiples of both 3 and
    // 50 were skipped above, which leaves 53 comparisons.
    if (step % 50 != 0) continue;
    BrightestDownscaler fresh;
    fresh.Configure(320, 200, 160, 120);
    fresh.Update(video);
    fresh.BrightestIndices(video.palette, fresh_indices);
    ASSERT_EQ(incremental_indices, fresh_indices) << "step " << step;
  }
}

TEST(TerminalGraphicsPresenter, LitPixelShowsInItsHalfOfTheCell) {
  TerminalCapabilities capabilities{ColourDepth::kTrueColour, true};
  TerminalGraphicsPresenter presenter(capabilities);
  ScreenModel model(200, 60);
  VideoState video = BlackPicture(320, 200);
  video.palette[200] = PaletteColour{63, 63, 0};
  std::string out;
  presenter.Present(video, video.palette, {200, 60}, out);
  model.Apply(out);

  const PictureArea area = platform::FitPictureArea({200, 60}, true, 320, 200);
  // The places cover both halves of a cell. With a grid 120 rows high, y = 1 falls in grid row 1,
  // the lower half of the area's first row, and y = 150 in grid row 90, the upper half of its row
  // 45.
  const struct { int x, y; } places[] = {{0, 0}, {319, 199}, {160, 1}, {100, 150}};
  for (const auto& place : places) {
    // A copy for each place, so that the pixels of earlier places are not lit as well.
    VideoState lit = video;
    Plot(lit, place.x, place.y, 200);
    TerminalGraphicsPresenter fresh(capabilities);
    ScreenModel fresh_model(200, 60);
    std::string frame;
    fresh.Present(lit, lit.palette, {200, 60}, frame);
    fresh_model.Apply(frame);
    EXPECT_EQ(fresh_model.WritesOffScreen(), 0);
    const auto pixels = PixelsNotOf(fresh_model, 200, 60, Rgb(PaletteColour{0, 0, 0}));
    // Exactly one: the light must not spill into the cell's other half, a neighbour or the
    // margins.
    ASSERT_EQ(pixels.size(), 1u) << place.x << "," << place.y;
    const int grid_row = BlockContaining(place.y, 200, area.grid_height);
    EXPECT_EQ(pixels[0].column, area.left_column + BlockContaining(place.x, 320, area.grid_width));
    EXPECT_EQ(pixels[0].row, area.top_row + grid_row / 2);
    // Even grid rows are upper halves and odd ones lower halves, just as grid_row / 2 above gives
    // the cell's row.
    EXPECT_EQ(pixels[0].upper, grid_row % 2 == 0);
    EXPECT_EQ(pixels[0].colour, Rgb(PaletteColour{63, 63, 0}));
  }
}

TEST(TerminalGraphicsPresenter, PaletteChangeReachesEveryCellOfThatIndexAndNoOther) {
  TerminalCapabilities capabilities{ColourDepth::kTrueColour, true};
  TerminalGraphicsPresenter presenter(capabilities);
  ScreenModel model(100, 30);
  VideoState video = BlackPicture(640, 480);
  video.palette[9] = PaletteColour{0, 63, 0};
  video.palette[10] = PaletteColour{0, 0, 63};
  // Sixteen pixels, at x = 0, 40 and so on to 600. At 4:3 on 30 rows the picture is 80 columns
  // wide, 8 pixels to a column, so they lie five cells apart and no two share a cell.
  for (int x = 0; x < 640; x += 40) Plot(video, x, 240, 9);
  Plot(video, 5, 5, 10);
  std::string out;
  presenter.Present(video, video.palette, {100, 30}, out);
  model.Apply(out);
  // From here on only the characters of the second frame are counted.
  model.ResetCounters();

  video.palette[9] = PaletteColour{63, 0, 63};
  ++video.palette_generation;
  out.clear();
  EXPECT_TRUE(presenter.Present(video, video.palette, {100, 30}, out));
  model.Apply(out);
  // One character for each cell that shows index 9; repainting even one more cell would raise the
  // count.
  EXPECT_EQ(model.CharactersWritten(), 16);
  const auto pixels = PixelsNotOf(model, 100, 30, Rgb(PaletteColour{0, 0, 0}));
  int magenta = 0, blue = 0;
  for (const auto& pixel : pixels) {
    if (pixel.colour == Rgb(PaletteColour{63, 0, 63})) ++magenta;
    if (pixel.colour == Rgb(PaletteColour{0, 0, 63})) ++blue;
  }
  EXPECT_EQ(magenta, 16);
  EXPECT_EQ(blue, 1);
  // The 16 changed pixels and the blue one make up everything that is not black, so no stray
  // colour is left.
  EXPECT_EQ(pixels.size(), 17u);

  // Nothing changed since: nothing is written.
  out.clear();
  EXPECT_FALSE(presenter.Present(video, video.palette, {100, 30}, out));
}

TEST(TerminalGraphicsPresenter, BackgroundFlashCoversTheWholeAreaAndGoesAgain) {
  TerminalCapabilities capabilities{ColourDepth::kTrueColour, true};
  TerminalGraphicsPresenter presenter(capabilities);
  ScreenModel model(80, 24);
  VideoState video = BlackPicture(320, 200);
  std::string out;
  presenter.Present(video, video.palette, {80, 24}, out);
  model.Apply(out);
  const PictureArea area = platform::FitPictureArea({80, 24}, true, 320, 200);

  // palette_generation is left as it was, so the presenter has to notice the change from the
  // colours it is handed.
  video.palette[0] = PaletteColour{30, 10, 50};
  out.clear();
  presenter.Present(video, video.palette, {80, 24}, out);
  model.Apply(out);
  // Both halves of each cell in the area, and none in the margins, which stay black during the
  // flash.
  EXPECT_EQ(PixelsNotOf(model, 80, 24, Rgb(PaletteColour{0, 0, 0})).size(),
            static_cast<size_t>(area.columns * area.rows * 2));
  // A flash costs about a byte a cell, not a colour sequence each.
  EXPECT_LT(out.size(), static_cast<size_t>(area.columns * area.rows * 2));

  video.palette[0] = PaletteColour{0, 0, 0};
  out.clear();
  presenter.Present(video, video.palette, {80, 24}, out);
  model.Apply(out);
  EXPECT_TRUE(PixelsNotOf(model, 80, 24, Rgb(PaletteColour{0, 0, 0})).empty());
}

TEST(TerminalGraphicsPresenter, IndexedColoursWhereOnly256Exist) {
  TerminalGraphicsPresenter presenter(TerminalCapabilities{ColourDepth::kIndexed256, true});
  ScreenModel model(80, 24);
  VideoState video = BlackPicture(320, 200);
  video.palette[5] = PaletteColour{63, 0, 0};
  Plot(video, 100, 100, 5);
  std::string out;
  presenter.Present(video, video.palette, {80, 24}, out);
  model.Apply(out);
  // In the 256 colour palette the 6x6x6 colour cube starts at 16, which is its black. Full red is
  // 16 + 36 * 5 = 196, the colour expected below.
  const TerminalColour black{TerminalColour::Kind::kIndexed, 16, 0, 0, 0};
  const auto pixels = PixelsNotOf(model, 80, 24, black);
  ASSERT_EQ(pixels.size(), 1u);
  EXPECT_EQ(pixels[0].colour, (TerminalColour{TerminalColour::Kind::kIndexed, 196, 0, 0, 0}));
}

TEST(TerminalGraphicsPresenter, WithoutUtf8OnePixelACellInBackgroundColours) {
  TerminalGraphicsPresenter presenter(TerminalCapabilities{ColourDepth::kTrueColour, false});
  ScreenModel model(80, 24);
  VideoState video = BlackPicture(320, 200);
  video.palette[5] = PaletteColour{0, 63, 63};
  Plot(video, 319, 0, 5);
  std::string out;
  presenter.Present(video, video.palette, {80, 24}, out);
  model.Apply(out);
  for (int row = 0; row < 24; ++row) {
    // Without UTF-8 the half blocks cannot be sent, so the picture must consist of spaces whose
    // background carries the colour.
    for (int column = 0; column < 80; ++column) EXPECT_EQ(model.At(column, row).glyph, " ");
  }
  const auto pixels = PixelsNotOf(model, 80, 24, Rgb(PaletteColour{0, 0, 0}));
  ASSERT_EQ(pixels.size(), 2u);  // the cell's one colour, seen as both halves
  // Asked for without half blocks, to match the one grid pixel a cell that the presenter has to
  // use here.
  const PictureArea area = platform::FitPictureArea({80, 24}, false, 320, 200);
  // The pixel plotted at the picture's top right corner belongs in the last column of the area's
  // top row.
  EXPECT_EQ(pixels[0].column, area.left_column + area.columns - 1);
  EXPECT_EQ(pixels[0].row, area.top_row);
}

TEST(TerminalGraphicsPresenter, ResizeRepaintsEverythingWithinTheNewSize) {
  TerminalCapabilities capabilities{ColourDepth::kTrueColour, true};
  TerminalGraphicsPresenter presenter(capabilities);
  VideoState video = BlackPicture(1024, 768);
  video.palette[1] = PaletteColour{63, 63, 63};
  Plot(video, 512, 384, 1);
  const TerminalSize sizes[] = {{200, 60}, {1, 1}, {7, 3}, {120, 40}};
  for (const TerminalSize size : sizes) {
    // A new blank screen for each size, while the presenter stays the same. The picture does not
    // change after the first frame, so the size alone must bring about a full repaint; a cell left
    // out would be missing on the new screen.
    ScreenModel model(size.columns, size.rows);
    std::string out;
    EXPECT_TRUE(presenter.Present(video, video.palette, size, out));
    model.Apply(out);
    EXPECT_EQ(model.WritesOffScreen(), 0) << size.columns;
    // One lit half cell at each size. Even on the 1x1 terminal the pixel at y = 384 of 768 lights
    // only the lower half, and the upper half stays black.
    EXPECT_EQ(PixelsNotOf(model, size.columns, size.rows, Rgb(PaletteColour{0, 0, 0})).size(), 1u) << size.columns;
  }
}

// The show as the model runs it, frame after frame: the picture each terminal shows after a sequence of incremental
// frames in the fewest bytes is, cell for cell, the one a whole redraw with upper half blocks alone gives, and it
// costs fewer bytes than the same frames with upper half blocks.
TEST(TerminalGraphicsPresenter, IncrementalFramesOfTheShowLookAsAWholeRedrawWithUpperHalfBlocks) {
  const struct {
    const char* name;
    TerminalCapabilities capabilities;
    TerminalSize size;
    uint16_t width, height;
    uint64_t steps_before;  // unshown steps first: the picture after a while of lights
  } cases[] = {
      {"24-bit, 1024x768 on 200x60", {ColourDepth::kTrueColour, true}, {200, 60}, 1024, 768, 0},
      {"256, 320x200 on 80x24 after a night", {ColourDepth::kIndexed256, true}, {80, 24}, 320, 200, 400000},
      {"24-bit, 640x480 on 101x37 after a while", {ColourDepth::kTrueColour, true}, {101, 37}, 640, 480, 100000},
      {"24-bit without UTF-8, 320x200 on 80x24", {ColourDepth::kTrueColour, false}, {80, 24}, 320, 200, 50000},
      {"256 without UTF-8, 800x600 on 133x41", {ColourDepth::kIndexed256, false}, {133, 41}, 800, 600, 0},
  };
  for (const auto& show_case : cases) {
    SCOPED_TRACE(show_case.name);
    testing_support::ModelRandom random;
    testing_support::ModelShow show(random, show_case.width, show_case.height, 100);
    // These steps run in the show alone; its picture and palette are copied into the video
    // afterwards.
    show.Steps(show_case.steps_before);
    VideoState video = BlackPicture(show_case.width, show_case.height);
    // Replacing the whole framebuffer without recording it is fine only here, before the first
    // frame: BlackPicture has already marked the whole picture as changed.
    video.framebuffer = show.Framebuffer();
    video.palette = show.Palette();

    TerminalGraphicsPresenter fewest(show_case.capabilities);
    TerminalGraphicsPresenter upper_halves(show_case.capabilities, GraphicsEncoding::kUpperHalfBlocks);
    ScreenModel fewest_model(show_case.size.columns, show_case.size.rows);
    ScreenModel upper_halves_model(show_case.size.columns, show_case.size.rows);
    size_t fewest_bytes = 0;
    size_t upper_halves_bytes = 0;
    // Separate from the show's own random source, so the number of steps in a frame does not
    // disturb what the show draws.
    std::mt19937 frame_random(7);
    for (int frame = 0; frame < 400; ++frame) {
      // Like the display: a frame after a few steps, now and then a flash of the background or the picture cleared.
      const int steps = 1 + static_cast<int>(frame_random() % 12);
      bool flash = false;
      for (int step = 0; step < steps; ++step) {
        const testing_support::ModelStep drawn = show.Step();
        Plot(video, drawn.x, drawn.y, static_cast<uint8_t>(drawn.colour_index));
        // Set anew at each step, so in the end it tells whether the last step was a flash. A flash
        // earlier in the frame is undone when the next step copies the show's palette again.
        flash = drawn.palette_index == 0;
        video.palette = show.Palette();
        if (flash) {
          video.palette[0] = PaletteColour{static_cast<uint8_t>(drawn.red), static_cast<uint8_t>(drawn.green),
                                           static_cast<uint8_t>(drawn.blue)};
        }
      }
      if (frame == 250) {
        // The show and the video are cleared together, or the pictures of the two would drift
        // apart from here on.
        show.Clear();
        std::fill(video.framebuffer.begin(), video.framebuffer.end(), 0);
        video.plots.RecordWholePicture();
      }
      ++video.palette_generation;
      std::string out;
      fewest.Present(video, video.palette, show_case.size, out);
      fewest_model.Apply(out);
      fewest_bytes += out.size();
      out.clear();
      // Both presenters are given the same video in turn, so what the first one has taken in must
      // still reach the second.
      upper_halves.Present(video, video.palette, show_case.size, out);
      upper_halves_model.Apply(out);
      upper_halves_bytes += out.size();
      ASSERT_EQ(fewest_model.WritesOffScreen(), 0) << "frame " << frame;
      // The costly comparison is made on every fortieth frame, from 39 to 399, and on each frame
      // that ends in a flash.
      if (frame % 40 != 39 && !flash) continue;

      // A new presenter has no earlier frame to build on, so it draws the whole picture and shows
      // what the incremental screens should look like.
      TerminalGraphicsPresenter whole(show_case.capabilities, GraphicsEncoding::kUpperHalfBlocks);
      ScreenModel whole_model(show_case.size.columns, show_case.size.rows);
      std::string whole_out;
      whole.Present(video, video.palette, show_case.size, whole_out);
      whole_model.Apply(whole_out);
      for (int row = 0; row < show_case.size.rows; ++row) {
        for (int column = 0; column < show_case.size.columns; ++column) {
          // The halves are compared and not the glyphs, since the same look can be written in
          // several ways: an upper half block equals a lower one with the two colours exchanged.
          ASSERT_TRUE(fewest_model.HalvesAt(column, row) == whole_model.HalvesAt(column, row))
              << "frame " << frame << ", cell " << column << "," << row;
          ASSERT_TRUE(upper_halves_model.HalvesAt(column, row) == whole_model.HalvesAt(column, row))
              << "frame " << frame << ", cell " << column << "," << row;
        }
      }
    }
    // The totals cover all 400 frames, the first full one included, and the saving must hold in
    // each case by itself.
    EXPECT_LT(fewest_bytes, upper_halves_bytes);
  }
}

}  // namespace
