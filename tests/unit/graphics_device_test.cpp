// The 256-colour graphics device's rules: the driver table, registration of
// a driver image, opening each mode, plotting with clipping, the palette,
// clearing, closing, and drawing while closed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/graphics/driver_image.h"
#include "platform/graphics/graphics.h"
#include "tests/support/expected_screens.h"
#include "tests/support/program_run.h"
#include "tests/support/show_model.h"
#include "tests/support/started_machine.h"

namespace {

using testing_support::StartedMachine;

// Installs and registers the built-in driver; returns its number.
int16_t InstallBuiltInDriver() {
  // The name has to be in the driver table before the image is registered, because registration
  // looks for the image's name there and gives -4 when it is absent.
  const int16_t number = InstallDriver("Bgi256", nullptr);
  RegisterDriver(Bgi256DriverImage());
  // Reading the status also resets it, so a later read reports only what happened after this
  // setup.
  ReadGraphStatus();
  return number;
}

// Opens `mode`; returns the status read afterwards.
int16_t Open(int16_t mode) {
  int16_t driver_number = InstallBuiltInDriver();
  OpenGraphics(driver_number, mode, "");
  // This read consumes the status, so a test that calls Open must use the returned value; a second
  // read would give 0.
  return ReadGraphStatus();
}

// A name already in the table takes no new slot, whatever its case: after five calls with only two
// distinct names, "Third" still gets 18.
TEST(DriverTable, NumbersDriversFrom16AndGivesAKnownNameItsNumberAgain) {
  StartedMachine started;
  EXPECT_EQ(InstallDriver("Bgi256", nullptr), 16);
  EXPECT_EQ(InstallDriver("Other", nullptr), 17);
  EXPECT_EQ(InstallDriver("BGI256", nullptr), 16);
  EXPECT_EQ(InstallDriver("bgi256", nullptr), 16);
  EXPECT_EQ(InstallDriver("OTHER", nullptr), 17);
  EXPECT_EQ(InstallDriver("Third", nullptr), 18);
}

// Names are cut to eight characters before comparison, so "longnameX" finds LONGNAME, while the
// seven-letter "LongNam" is a different name and gets the next number. The table keeps the
// shortened upper-case form.
TEST(DriverTable, ComparesNamesInUpperCaseUpToEightCharacters) {
  StartedMachine started;
  EXPECT_EQ(InstallDriver("LongName", nullptr), 16);
  EXPECT_EQ(InstallDriver("longnameX", nullptr), 16);
  EXPECT_EQ(InstallDriver("LONGNAMEYZ", nullptr), 16);
  EXPECT_EQ(InstallDriver("LongNam", nullptr), 17);
  EXPECT_EQ(started.machine.graphics.drivers[0].name, "LONGNAME");
}

// The full table refuses only new names. The lookup of known names still works, and "drv3", the
// fourth installed, gets 16 + 3 = 19.
TEST(DriverTable, AFullTableGivesMinus11AndKnownNamesStillTheirNumbers) {
  StartedMachine started;
  int16_t expected = 16;
  for (int i = 0; i < platform::GraphicsState::kDriverTableSize; ++i) {
    EXPECT_EQ(InstallDriver("DRV" + std::to_string(i), nullptr), expected++);
  }
  EXPECT_EQ(InstallDriver("ONEMORE", nullptr), -11);
  EXPECT_EQ(InstallDriver("drv3", nullptr), 19);
}

// The installations and the image are functions, not values, because the installations must run on
// the machine started for that case.
struct RegisterCase {
  const char* name;
  std::function<void()> before;  // installations first
  std::function<std::vector<uint8_t>()> image;
  bool valid;
};

// Returns a copy, so that a case can change or shorten the bytes without touching the built-in
// image.
std::vector<uint8_t> BuiltInImageBytes() {
  const DriverImage image = Bgi256DriverImage();
  return std::vector<uint8_t>(image.bytes, image.bytes + image.size);
}

// The last two cases use the same VGA16 image. It is refused when only Bgi256 is installed and
// accepted when "Vga16" is, so the name decides, compared without regard to case.
TEST(DriverRegistration, AttachesAValidImageToItsInstalledNameAndRefusesEverythingElseWithMinus4) {
  const RegisterCase cases[] = {
      {"installed first", [] { InstallDriver("Bgi256", nullptr); }, BuiltInImageBytes, true},
      {"installed after another",
       [] {
         InstallDriver("X", nullptr);
         InstallDriver("bgi256", nullptr);
       },
       BuiltInImageBytes, true},
      {"not installed", [] {}, BuiltInImageBytes, false},
      {"another name installed", [] { InstallDriver("BGI", nullptr); }, BuiltInImageBytes, false},
      {"one byte changed", [] { InstallDriver("Bgi256", nullptr); },
       [] {
         auto bytes = BuiltInImageBytes();
         // Flipping a single bit in the middle leaves the size as it was, so the refusal must come
         // from checking the content.
         bytes[bytes.size() / 2] ^= 0x01;
         return bytes;
       },
       false},
      {"cut short", [] { InstallDriver("Bgi256", nullptr); },
       [] {
         auto bytes = BuiltInImageBytes();
         bytes.pop_back();
         return bytes;
       },
       false},
      {"empty", [] { InstallDriver("Bgi256", nullptr); }, [] { return std::vector<uint8_t>{}; }, false},
      {"text, not a driver", [] { InstallDriver("Bgi256", nullptr); },
       [] {
         const std::string text = "BGI256 is not an image at all";
         return std::vector<uint8_t>(text.begin(), text.end());
       },
       false},
      {"a well-made image of a name not installed", [] { InstallDriver("Bgi256", nullptr); },
       [] {
         return platform::BuildDriverImage({"VGA16", {{640, 480}}});
       },
       false},
      {"a well-made image of another installed name", [] { InstallDriver("Vga16", nullptr); },
       [] {
         return platform::BuildDriverImage({"VGA16", {{640, 480}}});
       },
       true},
  };
  for (const RegisterCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartedMachine started;
    c.before();
    const std::vector<uint8_t> bytes = c.image();
    // An empty image is passed as a null pointer with size 0. Otherwise the pointer refers to the
    // local vector, which stays alive until the end of the case.
    const int16_t result = RegisterDriver(DriverImage{bytes.empty() ? nullptr : bytes.data(), bytes.size()});
    const int16_t status = ReadGraphStatus();
    if (c.valid) {
      // A successful registration is only required to return a value that is not negative, while
      // the status must be exactly 0.
      EXPECT_GE(result, 0);
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_EQ(result, -4);
      EXPECT_EQ(status, -4);
    }
    EXPECT_EQ(ReadGraphStatus(), 0);  // reading resets the status
  }
}

struct ModeSize {
  int16_t mode;
  int width, height;
};
// The driver has modes 0 to 5, listed here with their sizes; the failure cases further down use 6
// and -1 as the nearest modes outside that range.
constexpr ModeSize kModeSizes[] = {{0, 320, 200}, {1, 640, 400},  {2, 640, 480},
                                   {3, 800, 600}, {4, 1024, 768}, {5, 2048, 1024}};

TEST(GraphicsOpen, EachModeOpensAtItsSizeWithEveryPixelAtIndexZeroAndTheVariablesUnchanged) {
  for (const ModeSize& size : kModeSizes) {
    SCOPED_TRACE(size.mode);
    StartedMachine started;
    int16_t driver_number = InstallBuiltInDriver();
    int16_t mode = size.mode;
    OpenGraphics(driver_number, mode, "");
    EXPECT_EQ(ReadGraphStatus(), 0);
    EXPECT_EQ(driver_number, 16);
    EXPECT_EQ(mode, size.mode);
    const platform::VideoState& video = started.machine.video;
    EXPECT_EQ(video.mode, platform::ScreenMode::kGraphics);
    EXPECT_EQ(video.graphics_width, size.width);
    EXPECT_EQ(video.graphics_height, size.height);
    // The framebuffer holds one byte for each pixel, row after row, so mode 5 needs 2048 * 1024 =
    // 2097152 bytes.
    EXPECT_EQ(video.framebuffer, std::vector<uint8_t>(size_t(size.width) * size.height, 0));
    // This stops the test if the count is wrong, because the next two checks index element 0.
    ASSERT_EQ(started.display.GraphicsOpens().size(), 1u);
    EXPECT_EQ(started.display.GraphicsOpens()[0].width, size.width);
    EXPECT_EQ(started.display.GraphicsOpens()[0].height, size.height);
  }
}

// The fallback is silent: the status is 0 and the mode variable keeps the requested number, so
// neither tells the caller that the picture is only 320 by 200.
TEST(GraphicsOpen, AModeTheDisplayDoesNotOfferOpensAs320x200WithStatusZero) {
  for (int16_t requested : {2, 3, 4, 5}) {
    StartedMachine started;
    // The limit has to be set before the open, which is when the size is chosen.
    started.display.OfferOnlyLowResolution(true);
    int16_t driver_number = InstallBuiltInDriver();
    int16_t mode = requested;
    OpenGraphics(driver_number, mode, "");
    EXPECT_EQ(ReadGraphStatus(), 0);
    EXPECT_EQ(mode, requested);
    EXPECT_EQ(started.machine.video.graphics_width, 320);
    EXPECT_EQ(started.machine.video.graphics_height, 200);
    EXPECT_EQ(started.machine.video.framebuffer.size(), 320u * 200u);
    // This is the last pixel of the smaller picture, at offset 199 * 320 + 319 = 63999, which the
    // check on the last byte below reads.
    PlotPixel(319, 199, 9);
    PlotPixel(320, 0, 9);
    EXPECT_EQ(started.machine.video.framebuffer.back(), 9);
  }
}

// The function receives the machine and both variables by reference, so a case can change the
// display as well as the number and mode that are passed to the open. Whatever it leaves alone
// stays 0.
struct OpenFailureCase {
  const char* name;
  std::function<void(StartedMachine&, int16_t& driver_number, int16_t& mode)> arrange;
};

// The cases cover the display, the driver and the mode as causes of failure. The driver can fail
// in two ways: installed without a registered image, or not in the table at all, when 16 is passed
// without any installation.
TEST(GraphicsOpen, AFailureGivesANonZeroStatusAndLeavesTheTextScreenAndCursorAsTheyWere) {
  const OpenFailureCase cases[] = {
      {"the display has no 256 colours",
       [](StartedMachine& started, int16_t& number, int16_t&) {
         number = InstallBuiltInDriver();
         started.display.FailNextGraphicsOpen();
       }},
      {"the driver was never registered",
       [](StartedMachine&, int16_t& number, int16_t&) { number = InstallDriver("Bgi256", nullptr); }},
      {"no driver of that number", [](StartedMachine&, int16_t& number, int16_t&) { number = 16; }},
      {"a mode the driver does not have",
       [](StartedMachine&, int16_t& number, int16_t& mode) {
         number = InstallBuiltInDriver();
         mode = 6;
       }},
      {"a negative mode",
       [](StartedMachine&, int16_t& number, int16_t& mode) {
         number = InstallBuiltInDriver();
         mode = -1;
       }},
  };
  for (const OpenFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartedMachine started;
    // The page gets unusual colours, a line of text and a cursor away from the corner, so that a
    // failed open which clears or resets the screen cannot go unnoticed.
    SetTextColour(14);
    SetTextBackground(5);
    ClearTextScreen();
    WriteLine("the page before the open");
    PlaceCursor(46, 15);
    // The screen is saved before the arrangement and the open, so a change made by either of them
    // would show in the comparison.
    const platform::TextScreen before = testing_support::ScreenOf(started.machine.video);
    int16_t driver_number = 0;
    int16_t mode = 0;
    c.arrange(started, driver_number, mode);
    OpenGraphics(driver_number, mode, "");
    EXPECT_NE(ReadGraphStatus(), 0);
    const platform::VideoState& video = started.machine.video;
    EXPECT_EQ(video.mode, platform::ScreenMode::kText);
    EXPECT_TRUE(testing_support::SameScreen(before, testing_support::ScreenOf(video)));
    // A failed open leaves nothing to close, so this close sets -1. The earlier read had already
    // reset the open's own status, so -1 can come only from here.
    CloseGraphics();
    EXPECT_EQ(ReadGraphStatus(), -1);
  }
}

TEST(GraphicsOpen, ThePaletteIsTheStandardVgaPaletteAfterEveryOpen) {
  const auto default_palette = testing_support::ReadDefaultPalette();
  StartedMachine started;
  ASSERT_EQ(Open(0), 0);
  EXPECT_TRUE(started.machine.video.palette == default_palette);
  // Two entries are changed so that the palette differs from the default before the second open,
  // which must restore it.
  SetPaletteRGB(7, 1, 2, 3);
  SetPaletteRGB(200, 63, 0, 63);
  CloseGraphics();
  // The second open uses number 16 directly, because the driver is still installed and registered
  // after the close.
  int16_t driver_number = 16;
  int16_t mode = 4;
  OpenGraphics(driver_number, mode, "");
  ASSERT_EQ(ReadGraphStatus(), 0);
  EXPECT_TRUE(started.machine.video.palette == default_palette);
}

// Only the first open goes through the helper that installs and registers. The loop then reopens
// in other modes with number 16 alone, so both call counts must stay at 1.
TEST(GraphicsOpen, InstallationAndRegistrationLastAcrossClose) {
  StartedMachine started;
  ASSERT_EQ(Open(2), 0);
  for (int16_t mode : {0, 3, 4}) {
    CloseGraphics();
    // Status 0 here means that something was open to close; a close with nothing open would give
    // -1.
    ASSERT_EQ(ReadGraphStatus(), 0);
    int16_t driver_number = 16;
    OpenGraphics(driver_number, mode, "");
    EXPECT_EQ(ReadGraphStatus(), 0);
  }
  EXPECT_EQ(started.graphics_calls.install_calls, 1);
  EXPECT_EQ(started.graphics_calls.register_calls, 1);
}

// The cases take the four corners of the 640 by 480 picture, positions just past its edges, and
// the limits of a 16-bit coordinate.
TEST(PlotPixel, SetsTheLow8BitsOfTheColourInsideTheScreenAndDropsPixelsOutsideIt) {
  const struct {
    int16_t x, y;
    bool inside;
  } cases[] = {{0, 0, true},      {639, 0, true}, {0, 479, true}, {639, 479, true},  {640, 0, false},   {0, 480, false},
               {640, 480, false}, {-1, 0, false}, {0, -1, false}, {32767, 5, false}, {-32768, 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    StartedMachine started;
    ASSERT_EQ(Open(2), 0);
    // The low byte of 0x1234 is 0x34. It must not be zero, because the count below recognises a
    // plotted pixel by its non-zero index.
    PlotPixel(c.x, c.y, 0x1234);
    const std::vector<uint8_t>& picture = started.machine.video.framebuffer;
    size_t lit = 0;
    // Counting over the whole picture catches a pixel that lands in the wrong place: without
    // clipping, (640, 0) would have offset 640 and light (0, 1).
    for (uint8_t index : picture) lit += index != 0;
    EXPECT_EQ(lit, c.inside ? 1u : 0u);
    if (c.inside) {
      EXPECT_EQ(picture[size_t(c.y) * 640 + size_t(c.x)], 0x34);
    }
  }
}

// Index 261 becomes 5, and components 65, 130 and 255 become 1, 2 and 63. Negative values are
// masked in the same way, so index -1 selects entry 255 and a red of -1 gives 63.
TEST(SetPaletteRGB, UsesTheLow8BitsOfTheIndexAndTheLow6BitsOfEachComponent) {
  const struct {
    int16_t index, red, green, blue;
    int entry;
    platform::PaletteColour colour;
  } cases[] = {
      {5, 1, 2, 3, 5, {1, 2, 3}},
      {256 + 5, 64 + 1, 128 + 2, 255, 5, {1, 2, 63}},
      {-1, 63, 63, 63, 255, {63, 63, 63}},
      {0, -1, 0, 64, 0, {63, 0, 0}},
  };
  const auto default_palette = testing_support::ReadDefaultPalette();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    StartedMachine started;
    ASSERT_EQ(Open(0), 0);
    SetPaletteRGB(c.index, c.red, c.green, c.blue);
    // The other 255 entries are compared with the default palette, so a write that spills into a
    // neighbour fails.
    for (int entry = 0; entry < 256; ++entry) {
      EXPECT_EQ(started.machine.video.palette[entry], entry == c.entry ? c.colour : default_palette[entry])
          << "entry " << entry;
    }
  }
}

TEST(ClearGraphics, SetsEveryPixelToIndexZeroAndKeepsThePalette) {
  StartedMachine started;
  ASSERT_EQ(Open(0), 0);
  // This scatters pixels along a diagonal that returns to the top after row 199: x = 203 is
  // plotted at y = 3. The colour keeps its low 8 bits, so 280 is stored as 24.
  for (int16_t x = 0; x < 320; x += 7) PlotPixel(x, static_cast<int16_t>(x % 200), static_cast<uint16_t>(x));
  // Entry 0 is changed as well because cleared pixels use it: clearing resets the indices, not the
  // colour shown for index 0.
  SetPaletteRGB(0, 10, 20, 30);
  SetPaletteRGB(99, 1, 2, 3);
  const auto palette = started.machine.video.palette;
  ClearGraphics();
  EXPECT_EQ(started.machine.video.framebuffer, std::vector<uint8_t>(320 * 200, 0));
  EXPECT_TRUE(started.machine.video.palette == palette);
  EXPECT_EQ(ReadGraphStatus(), 0);
}

TEST(CloseGraphics, ReturnsToTheTextPageAsItWasAndASecondCloseOnlySetsMinus1) {
  StartedMachine started;
  ClearTextScreen();
  WriteLine("kept across graphics");
  const platform::TextScreen before = testing_support::ScreenOf(started.machine.video);
  ASSERT_EQ(Open(3), 0);
  PlotPixel(1, 1, 1);
  CloseGraphics();
  EXPECT_EQ(ReadGraphStatus(), 0);
  // This is a reference to the live state, so the checks after the second close see its effect
  // too.
  const platform::VideoState& video = started.machine.video;
  EXPECT_EQ(video.mode, platform::ScreenMode::kText);
  EXPECT_TRUE(video.framebuffer.empty());
  EXPECT_TRUE(testing_support::SameScreen(before, testing_support::ScreenOf(video)));
  CloseGraphics();
  EXPECT_EQ(ReadGraphStatus(), -1);
  // The previous read returned -1 and reset the status, so this one gives 0.
  EXPECT_EQ(ReadGraphStatus(), 0);
  EXPECT_TRUE(testing_support::SameScreen(before, testing_support::ScreenOf(video)));
}

TEST(CloseGraphics, WhenNeverOpenedOnlySetsMinus1) {
  StartedMachine started;
  const platform::TextScreen before = testing_support::ScreenOf(started.machine.video);
  CloseGraphics();
  EXPECT_EQ(ReadGraphStatus(), -1);
  EXPECT_TRUE(testing_support::SameScreen(before, testing_support::ScreenOf(started.machine.video)));
  // The display recorded no graphics open, so the close did not open anything in order to close
  // it.
  EXPECT_TRUE(started.display.GraphicsOpens().empty());
}

// Each drawing call runs as the body of a whole program, because it is expected to end the
// program. All three are tried both before any open and after an open and close, giving six runs.
TEST(GraphicsDevice, DrawingWhileClosedWritesTheErrorLineAndEndsWithExitCode1) {
  const struct {
    const char* name;
    std::function<void()> drawing;
  } cases[] = {
      {"PlotPixel", [] { PlotPixel(1, 1, 1); }},
      {"SetPaletteRGB", [] { SetPaletteRGB(0, 0, 0, 0); }},
      {"ClearGraphics", [] { ClearGraphics(); }},
  };
  for (bool opened_and_closed : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (opened_and_closed ? " after a close" : " never opened"));
      testing_support::ProgramRunSetup setup;
      setup.body = [&c, opened_and_closed] {
        ClearTextScreen();
        // The cursor position decides where the error line appears. The open and close leave it in
        // place, so both variants expect the message on row 3.
        PlaceCursor(1, 3);
        if (opened_and_closed) {
          Open(0);
          CloseGraphics();
        }
        c.drawing();
      };
      const auto result = testing_support::RunProgram(setup);
      EXPECT_TRUE(result.exited);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(testing_support::RowText(result.final_state.text, 3),
                "BGI Error: Graphics not initialized (use InitGraph)" + std::string(29, ' '));
      // Counted from 0 this is the fourth row: the message ends with a line end and leaves the
      // cursor at the start of the row below it.
      EXPECT_EQ(result.final_state.cursor_row, 3);
      EXPECT_EQ(result.final_state.cursor_column, 0);
      EXPECT_EQ(result.final_state.mode, platform::ScreenMode::kText);
      EXPECT_EQ(result.standard_output, "");
    }
  }
}

}  // namespace
