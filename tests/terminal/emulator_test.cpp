// The real program in real terminal emulators under Xvfb, read back from
// screenshots: the colours xterm and st really show for the welcome page at
// each colour depth the program can know of or find out, the light show, the
// Alt keys and UTF-8 as the terminal answers them, and st's complaints.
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

// The failures the running test has had so far.
int FailuresSoFar() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int part = 0; part < result->total_part_count(); ++part) failures += result->GetTestPartResult(part).failed();
  return failures;
}

// Keeps a screenshot to look at: always when `failed`, else in DAZZLE_SCREENSHOT_DIR if set.
void KeepScreenshot(const EmulatorSession& session, const Screenshot& shot, const std::string& name,
                    bool failed = testing::Test::HasFailure()) {
  const char* folder = std::getenv("DAZZLE_SCREENSHOT_DIR");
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
      // xterm reads the truecolour SGR back to DECRQSS: the VGA's magenta and yellow exactly, COLORTERM unset.
      {"xterm-asked", Emulator::kXterm, "xterm-256color", "", 0xAA00AA, 0xFFFF55},
      // st answers none of the queries; COLORTERM says it.
      {"st-truecolour", Emulator::kSt, "st-256color", "truecolor", 0xAA00AA, 0xFFFF55},
      // Only 256 colours known: the nearest fixed entries AF00AF and FFFF5F, not the theme's magenta CD00CD.
      {"st-256", Emulator::kSt, "st-256color", "", 0xAF00AF, 0xFFFF5F},
      // Sixteen colours by name: whatever the emulator's theme makes of magenta and bright yellow (xterm: magenta3,
      // yellow), though xterm could show more.
      {"xterm-16", Emulator::kXterm, "xterm-16color", "", 0xCD00CD, 0xFFFF00},
  };
  for (const WelcomeCase& welcome : cases) {
    SCOPED_TRACE(welcome.name);
    const int failures_before = FailuresSoFar();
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
    KeepScreenshot(session, last, std::string("welcome-") + welcome.name, FailuresSoFar() > failures_before);
  }
}

// Every lit half is a colour the terminal was told exactly: a DAC colour in 24 bits (xterm, which said so to
// DECRQSS), a fixed xterm entry in 256 (st, which answers no query and has no COLORTERM here).
TEST(TerminalEmulators, FourShowsLightsInTheColoursSentAndQSaysFarewell) {
  std::set<uint32_t> fixed_entries;
  for (int index = 16; index < 256; ++index) fixed_entries.insert(Packed(platform::Xterm256Colour(index)));
  for (const bool true_colour : {true, false}) {
    SCOPED_TRACE(true_colour ? "xterm, 24-bit" : "st, 256 colours");
    EmulatorOptions options;
    options.emulator = true_colour ? Emulator::kXterm : Emulator::kSt;
    options.term = true_colour ? "xterm-256color" : "st-256color";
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
    KeepScreenshot(session, *lights, true_colour ? "lights-xterm-truecolour" : "lights-st-256");
    session.Key("q");
    int exit_code = -1;
    EXPECT_TRUE(session.WaitForExit(kScreenTimeoutMs, exit_code));
    EXPECT_EQ(exit_code, 0);
    // The farewell in light cyan on blue, on the main screen again.
    const uint32_t blue = true_colour ? 0x0000AA : Packed(platform::Xterm256Colour(19));
    const std::optional<Screenshot> farewell = session.WaitForScreen(
        [&](const Screenshot& screen) { return session.CellIn(screen, 5, 3).most_common == blue; });
    EXPECT_TRUE(farewell.has_value()) << "no farewell";
    if (farewell) KeepScreenshot(session, *farewell, true_colour ? "farewell-xterm-truecolour" : "farewell-st-256");
  }
}

// xterm as it comes sends Alt+N as the character î (its eighth bit set); the program has it send ESC n instead,
// which is the PC's Alt+N, whose scan code is the menu's '1': 320x200. On a 400x150 xterm the picture of 320x200
// goes no finer than its pixels, 266 columns of 400 wide, one half a light; the 640x480 of Alt+M fills the xterm's
// width, one half a light as well.
TEST(TerminalEmulators, AltNStarts320x200AndAltM640x480InXterm) {
  EmulatorOptions options;
  options.columns = 400;
  options.rows = 150;
  options.xterm_font_size = 6;
  options.screen = {2048, 1536};
  EmulatorSession session(options);
  ASSERT_TRUE(session.Started()) << "no emulator window";
  ASSERT_TRUE(terminal_testing::WaitForWelcomePage(session, 0xAA00AA));
  session.Key("alt+n");
  std::optional<Screenshot> lights = terminal_testing::WaitForLights(session, 60);
  ASSERT_TRUE(lights.has_value()) << "Alt+N started no show";
  const terminal_testing::LightRuns small_mode = terminal_testing::MeasureLightRuns(session, *lights);
  // 320 pixels at 4:3 over 200 rows of halves: 266 columns, centred.
  constexpr int kSmallPictureLeft = (400 - 266) / 2;
  EXPECT_GE(small_mode.leftmost_column, kSmallPictureLeft);
  EXPECT_LT(small_mode.rightmost_column, kSmallPictureLeft + 266);
  // Only two lights of one colour that happen to be neighbours make a taller run.
  EXPECT_LE(small_mode.taller_than_a_half * 20, small_mode.runs)
      << small_mode.taller_than_a_half << " of " << small_mode.runs << " lights taller than a half";
  KeepScreenshot(session, *lights, "alt-n-xterm");

  session.Key("b");
  ASSERT_TRUE(terminal_testing::WaitForWelcomePage(session, 0xAA00AA)) << "B did not bring the menu back";
  session.Key("alt+m");
  lights = terminal_testing::WaitForLights(session, 60);
  ASSERT_TRUE(lights.has_value()) << "Alt+M started no show";
  const terminal_testing::LightRuns large_mode = terminal_testing::MeasureLightRuns(session, *lights);
  // Of sixty lights over the whole width, some fall beside the smaller picture.
  EXPECT_TRUE(large_mode.leftmost_column < kSmallPictureLeft || large_mode.rightmost_column >= kSmallPictureLeft + 266)
      << "lights only in columns " << large_mode.leftmost_column << "-" << large_mode.rightmost_column;
  EXPECT_LE(large_mode.taller_than_a_half * 20, large_mode.runs)
      << large_mode.taller_than_a_half << " of " << large_mode.runs << " lights taller than a half";
  KeepScreenshot(session, *lights, "alt-m-xterm");
}

// With LANG=C the program cannot tell UTF-8 from its locale; the cursor's answer tells it. A UTF-8 xterm gets half
// blocks, two lights a cell, so that a light lights one half; a Latin-1 one (xterm in the C locale) one light a cell.
TEST(TerminalEmulators, TwoLightsACellOnAUtf8XtermWhateverTheLocale) {
  for (const bool utf8_xterm : {true, false}) {
    SCOPED_TRACE(utf8_xterm ? "UTF-8 xterm" : "Latin-1 xterm");
    const int failures_before = FailuresSoFar();
    EmulatorOptions options;
    options.locale = "C";
    options.emulator_locale = utf8_xterm ? "C.UTF-8" : "C";
    EmulatorSession session(options);
    ASSERT_TRUE(session.Started()) << "no emulator window";
    ASSERT_TRUE(terminal_testing::WaitForWelcomePage(session, 0xAA00AA));
    session.Key("4");
    const std::optional<Screenshot> lights = terminal_testing::WaitForLights(session, 40);
    ASSERT_TRUE(lights.has_value()) << "no lights";
    const int half_lit_cells = terminal_testing::CellsWithOneHalfLit(session, *lights);
    if (utf8_xterm) {
      EXPECT_GT(half_lit_cells, 10);
    } else {
      EXPECT_EQ(half_lit_cells, 0);
    }
    KeepScreenshot(session, *lights, utf8_xterm ? "lights-utf8-xterm-lang-c" : "lights-latin1-xterm",
                   FailuresSoFar() > failures_before);
  }
}

// st reports every control sequence it does not know on its standard error ("erresc: unknown ..."): the program
// sends it none, neither at the start nor in a show.
TEST(TerminalEmulators, StPrintsNothingOnItsStandardErrorDuringAShow) {
  EmulatorOptions options;
  options.emulator = Emulator::kSt;
  options.term = "st-256color";
  EmulatorSession session(options);
  ASSERT_TRUE(session.Started()) << "no emulator window";
  ASSERT_TRUE(terminal_testing::WaitForWelcomePage(session, 0xAF00AF));
  session.Key("2");
  ASSERT_TRUE(terminal_testing::WaitForLights(session, 80).has_value()) << "no lights";
  session.Key("b");
  ASSERT_TRUE(terminal_testing::WaitForWelcomePage(session, 0xAF00AF));
  session.Key("5");
  int exit_code = -1;
  EXPECT_TRUE(session.WaitForExit(kScreenTimeoutMs, exit_code));
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(session.EmulatorErrorOutput(), "");
}

}  // namespace
