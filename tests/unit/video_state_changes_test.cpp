// What a display learns from the video state's change marks: every change of
// the text page or cursor moves the text generation, a real palette change
// the palette generation, and every light or whole-picture change the plot
// journal, so a display can redraw only what changed.
#include <gtest/gtest.h>

#include <functional>

#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "tests/support/started_machine.h"

namespace {

using testing_support::StartedMachine;

// A copy of the four change marks at one moment. The state itself goes on changing, so a test
// takes one copy before a call and one after and compares them.
struct Marks {
  uint64_t text_generation, palette_generation, plot_count, whole_picture_epoch;
};

Marks MarksOf(const platform::VideoState& video) {
  return Marks{video.text_generation, video.palette_generation, video.plots.plot_count,
               video.plots.whole_picture_epoch};
}

// Installs the driver, registers its image and opens mode 0, whose rows are 320 pixels wide; the
// pixel outside the picture and the journal offsets below depend on that width.
void OpenLowResolution() {
  int16_t driver_number = InstallDriver("Bgi256", nullptr);
  RegisterDriver(Bgi256DriverImage());
  int16_t mode = 0;
  OpenGraphics(driver_number, mode, "");
  ReadGraphStatus();
}

struct ChangeCase {
  const char* name;
  bool graphics_open;
  std::function<void()> call;
  bool text_moves, palette_moves, plot_moves, whole_picture_moves;
};

TEST(VideoStateChanges, EachCallMovesExactlyTheMarksOfWhatItChanged) {
  // Calls that change nothing visible must move no mark: a colour for later text, a column 0 where
  // columns count from 1, a pixel at x 320 where 319 is the last, or a palette entry set to the
  // colour it already has. An empty WriteLine still moves the cursor and so the text mark.
  const ChangeCase cases[] = {
      {"WriteText", false, [] { WriteText("x"); }, true, false, false, false},
      {"WriteLine with empty text", false, [] { WriteLine(""); }, true, false, false, false},
      {"ClearTextScreen", false, [] { ClearTextScreen(); }, true, false, false, false},
      {"PlaceCursor on the screen", false, [] { PlaceCursor(5, 5); }, true, false, false, false},
      {"PlaceCursor off the screen", false, [] { PlaceCursor(0, 5); }, false, false, false, false},
      {"SetTextColour", false, [] { SetTextColour(30); }, false, false, false, false},
      {"OpenGraphics", false, OpenLowResolution, false, true, false, true},
      {"PlotPixel", true, [] { PlotPixel(3, 4, 5); }, false, false, true, false},
      {"PlotPixel outside", true, [] { PlotPixel(320, 4, 5); }, false, false, false, false},
      {"SetPaletteRGB to a new colour", true, [] { SetPaletteRGB(1, 63, 63, 63); }, false, true, false, false},
      {"SetPaletteRGB to the same colour", true, [] { SetPaletteRGB(1, 0, 0, 42); }, false, false, false, false},
      {"ClearGraphics", true, [] { ClearGraphics(); }, false, false, false, true},
      {"CloseGraphics", true, [] { CloseGraphics(); }, true, false, false, true},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartedMachine started;
    // Opened before the first copy is taken, so the marks that opening itself moves are not put
    // down to the call under test.
    if (c.graphics_open) OpenLowResolution();
    const Marks before = MarksOf(started.machine.video);
    c.call();
    const Marks after = MarksOf(started.machine.video);
    // Only whether a mark moved is compared, not by how much, and the flags that are false are
    // checked as strictly as the true ones.
    EXPECT_EQ(after.text_generation != before.text_generation, c.text_moves);
    EXPECT_EQ(after.palette_generation != before.palette_generation, c.palette_moves);
    EXPECT_EQ(after.plot_count != before.plot_count, c.plot_moves);
    EXPECT_EQ(after.whole_picture_epoch != before.whole_picture_epoch, c.whole_picture_moves);
  }
}

TEST(VideoStateChanges, TheJournalHoldsTheOffsetsOfTheLatestLightsInOrder) {
  StartedMachine started;
  OpenLowResolution();
  const platform::PlotJournal& plots = started.machine.video.plots;
  const uint64_t first = plots.plot_count;
  PlotPixel(0, 0, 1);
  PlotPixel(319, 0, 1);
  PlotPixel(5, 2, 1);
  ASSERT_EQ(plots.plot_count, first + 3);
  // The journal is a ring: plot number n lies at n modulo the capacity, so an entry can be read
  // only until kCapacity later plots have overwritten it.
  const auto offset_of = [&plots](uint64_t plot) { return plots.pixel_offsets[plot % plots.kCapacity]; };
  EXPECT_EQ(offset_of(first), 0u);
  EXPECT_EQ(offset_of(first + 1), 319u);
  // An offset is y * 320 + x, here 2 * 320 + 5 = 645.
  EXPECT_EQ(offset_of(first + 2), 2u * 320u + 5u);
}

}  // namespace
