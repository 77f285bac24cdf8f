// The real program in real terminal emulators under Xvfb, read back from
// screenshots: the colours xterm and st really show for the welcome page at
// each colour depth the program can know of, and the light show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/display/terminal/colour_mapping.h"
#include "tests/terminal/emulator_session.h"

namespace {

using terminal_testing::Emulator;
using terminal_testing::EmulatorOptions;
using terminal_testing::EmulatorSession;
using terminal_testing::ShownCell;
using testing_support::Screenshot;

constexpr int kScreenTimeoutMs = 10'000;
using terminal_testing::kMenuCursorColumn;
using terminal_testing::kMenuCursorRow;

// Keeps a screenshot to look at: always when a test failed, else in DAZZLE_SCREENSHOT_DIR if set.
void KeepScreenshot(const EmulatorSession& session, const Screenshot& shot, const std::string& name) {
  const char* folder = std::getenv("DAZZLE_SCREENSHOT_DIR");
  const bool failed = testing::Test::HasFailure();
  if (folder == nullptr && !failed) return;
  const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/dazzle-" + name + ".png";
  session.SaveWindow(shot, path);
  if (failed) ADD_FAILURE() << "screenshot: " << path;
}

// Whether any pixel of the cell is exactly `colour`: the core of a glyph drawn in it.
bool CellHoldsPixel(const EmulatorSession& session, const Screenshot& shot, int column, int row, uint32_t colour) {
  return testing_support::CountInside(shot, session.CellBox(column, row), colour) > 0;
}

uint32_t Packed(const platform::Rgb& colour) {
  return (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
}

struct WelcomeCase {
  const char* name;
  Emulator emulator;
  const char* term;
  const char* colour_term;
  uint32_t background;
  uint32_t foreground;
};

TEST(TerminalEmulators, WelcomePageInTheColoursTheTerminalIsKnownToHave) {
  const WelcomeCase cases[] = {
      // Direct colour known: the VGA's magenta and yellow exactly.
      {"xterm-truecolour", Emulator::kXterm, "xterm-256color", "truecolor", 0xAA00AA, 0xFFFF55},
      {"st-truecolour", Emulator::kSt, "st-256color", "truecolor", 0xAA00AA, 0xFFFF55},
      // Only 256 colours known: the nearest fixed entries AF00AF and FFFF5F, not the theme's magenta CD00CD.
      {"xterm-256", Emulator::kXterm, "xterm-256color", "", 0xAF00AF, 0xFFFF5F},
      {"st-256", Emulator::kSt, "st-256color", "", 0xAF00AF, 0xFFFF5F},
      // Sixteen colours: whatever the emulator's theme makes of magenta and bright yellow (xterm: magenta3, yellow).
      {"xterm-16", Emulator::kXterm, "xterm-16color", "", 0xCD00CD, 0xFFFF00},
  };
  for (const WelcomeCase& welcome : cases) {
    SCOPED_TRACE(welcome.name);
    EmulatorOptions options;
    options.emulator = welcome.emulator;
    options.term = welcome.term;
    options.colour_term = welcome.colour_term;
    EmulatorSession session(options);
    ASSERT_TRUE(session.Started()) << "no emulator window";
    const std::optional<Screenshot> shot = session.WaitForScreen([&](const Screenshot& screen) {
      return terminal_testing::ShowsTextPage(session, screen, welcome.background, kMenuCursorColumn, kMenuCursorRow) &&
             CellHoldsPixel(session, screen, 1, 2, welcome.foreground);
    });
    const Screenshot last = shot ? *shot : session.TakeScreenshot();
    EXPECT_TRUE(shot.has_value()) << "no welcome page in " << std::hex << welcome.background << " and "
                                  << welcome.foreground;
    if (shot) {
      // The text is in the foreground colour: "Welcome" in row 3, the menu's "1)" in row 17, one column in.
      for (const auto& [column, row] : {std::pair{1, 2}, std::pair{4, 2}, std::pair{1, 16}, std::pair{2, 16}}) {
        EXPECT_TRUE(CellHoldsPixel(session, *shot, column, row, welcome.foreground)) << column << "," << row;
      }
      // Beyond the 80x25 page the emulator keeps its own background.
      EXPECT_NE(session.CellIn(*shot, 90, 10).most_common, welcome.background);
      EXPECT_NE(session.CellIn(*shot, 10, 27).most_common, welcome.background);
    }
    KeepScreenshot(session, last, std::string("welcome-") + welcome.name);
  }
}

// Every lit half is a colour the terminal was told exactly: a DAC colour in 24 bits, a fixed xterm entry in 256.
TEST(TerminalEmulators, FourShowsLightsInTheColoursSentAndQSaysFarewell) {
  std::set<uint32_t> fixed_entries;
  for (int index = 16; index < 256; ++index) fixed_entries.insert(Packed(platform::Xterm256Colour(index)));
  for (const bool true_colour : {true, false}) {
    SCOPED_TRACE(true_colour ? "24-bit" : "256 colours");
    EmulatorOptions options;
    options.colour_term = true_colour ? "truecolor" : "";
    EmulatorSession session(options);
    ASSERT_TRUE(session.Started()) << "no emulator window";
    ASSERT_TRUE(terminal_testing::WaitForWelcomePage(session, true_colour ? 0xAA00AA : 0xAF00AF));
    session.Key("4");
    const std::optional<Screenshot> lights = terminal_testing::WaitForLights(session, 20);
    ASSERT_TRUE(lights.has_value()) << "no lights";
    for (int row = 0; row < session.Rows(); ++row) {
      for (int column = 0; column < session.Columns(); ++column) {
        const ShownCell cell = session.CellIn(*lights, column, row);
        for (const uint32_t half : {cell.upper, cell.lower}) {
          if (true_colour) {
            EXPECT_TRUE(terminal_testing::IsDacColour(half))
                << std::hex << half << " at " << std::dec << column << "," << row;
          } else {
            EXPECT_TRUE(fixed_entries.count(half) == 1 || half == terminal_testing::kBlack)
                << std::hex << half << " at " << std::dec << column << "," << row;
          }
        }
      }
    }
    KeepScreenshot(session, *lights, true_colour ? "lights-xterm-truecolour" : "lights-xterm-256");
    session.Key("q");
    int exit_code = -1;
    EXPECT_TRUE(session.WaitForExit(kScreenTimeoutMs, exit_code));
    EXPECT_EQ(exit_code, 0);
    // The farewell in light cyan on blue, on the main screen again.
    const uint32_t blue = true_colour ? 0x0000AA : Packed(platform::Xterm256Colour(19));
    const std::optional<Screenshot> farewell = session.WaitForScreen(
        [&](const Screenshot& screen) { return session.CellIn(screen, 5, 3).most_common == blue; });
    EXPECT_TRUE(farewell.has_value()) << "no farewell";
    if (farewell) KeepScreenshot(session, *farewell, true_colour ? "farewell-xterm-truecolour" : "farewell-xterm-256");
  }
}

// xterm as it comes sends Alt+N as the character î; the program reads it as the PC's Alt+N, whose scan code is
// the menu's '1'.
TEST(TerminalEmulators, AltNAtTheMenuStartsAShowInXterm) {
  EmulatorOptions options;
  options.colour_term = "truecolor";
  EmulatorSession session(options);
  ASSERT_TRUE(session.Started()) << "no emulator window";
  ASSERT_TRUE(terminal_testing::WaitForWelcomePage(session, 0xAA00AA));
  session.Key("alt+n");
  const std::optional<Screenshot> lights = terminal_testing::WaitForLights(session, 2);
  EXPECT_TRUE(lights.has_value()) << "Alt+N started no show";
  KeepScreenshot(session, lights ? *lights : session.TakeScreenshot(), "alt-n-xterm");
}

}  // namespace
