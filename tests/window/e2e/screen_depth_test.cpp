// The program on X screens of every depth a desktop runs at (15 and 16 bits
// under VNC and in virtual machines, 24, 30): every mode and page shows in the
// colours that depth can hold; on 8 bits it says it cannot start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/screenshot_files.h"
#include "tests/window/e2e/screen_checks.h"
#include "tests/window/e2e/x_session.h"

namespace window_e2e {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

class ScreenDepth : public ::testing::TestWithParam<int> {};

// Keeps `shot` in DAZZLE_SCREENSHOT_DIR, when set, to look at.
void KeepScreenshotIfAsked(const Screenshot& shot, const std::string& name) {
  const char* folder = std::getenv("DAZZLE_SCREENSHOT_DIR");
  if (folder != nullptr) testing_support::SaveAsPng(shot, std::string(folder) + "/dazzle-" + name + ".png");
}

// The colours inside `box`, the most common first.
std::vector<uint32_t> ColoursByCountInside(const Screenshot& shot, const Box& box) {
  std::map<uint32_t, int> counts;
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) ++counts[shot.At(x, y)];
  }
  std::vector<std::pair<int, uint32_t>> by_count;
  for (const auto& [colour, count] : counts) by_count.emplace_back(count, colour);
  std::sort(by_count.rbegin(), by_count.rend());
  std::vector<uint32_t> colours;
  for (const auto& entry : by_count) colours.push_back(entry.second);
  return colours;
}

// The welcome page as a 24-bit screen of the same size shows it.
std::optional<Screenshot> WelcomePageAt24Bits() {
  XSession session(kScreenWidth, kScreenHeight, 24);
  if (!session.ServerRunning()) return std::nullopt;
  session.StartProgram();
  return session.WaitForScreen(WelcomePageShown);
}

TEST_P(ScreenDepth, EveryModeAndPageShowsInTheColoursOfTheDepth) {
  const int depth_bits = GetParam();
  const auto shown = [depth_bits](uint32_t colour) { return AsShownAtDepth(colour, depth_bits); };
  XSession session(kScreenWidth, kScreenHeight, depth_bits);
  ASSERT_TRUE(session.ServerRunning()) << "Xvfb did not start";
  session.StartProgram();
  ASSERT_NE(session.FindAndFocusWindow(), 0u)
      << "no window named Dazzle Beads appeared: " << session.ProgramErrorOutput();
  const auto welcome = [&](const Screenshot& s) { return WelcomePageShownAtDepth(s, depth_bits); };
  const std::optional<Screenshot> page_shot = session.WaitForScreen(welcome);
  if (!page_shot) {
    const std::optional<ProgramEnd> end = session.WaitForProgramEnd(100);
    FAIL() << "the welcome page did not appear: " << testing_support::DescribeColours(session.TakeScreenshot())
           << (!end          ? ""
               : end->exited ? "; the program ended with exit code " + std::to_string(end->exit_code)
                             : "; the program ended by signal " + std::to_string(end->signal_number));
  }
  KeepScreenshotIfAsked(*page_shot, "welcome-page-" + std::to_string(depth_bits) + "-bit");

  // The page fills the 4:3 picture on black, magenta around the yellow text, in no colour the depth cannot hold.
  const Box picture = Largest4To3(kScreenWidth, kScreenHeight);
  const Box page = BoundingBoxOf(*page_shot, shown(kMagenta));
  EXPECT_EQ(page.x, picture.x);
  EXPECT_EQ(page.y, picture.y);
  EXPECT_EQ(page.width, picture.width);
  EXPECT_EQ(page.height, picture.height);
  EXPECT_EQ(page_shot->At(picture.x + picture.width / 2, picture.y / 2), kBlack);
  const std::vector<uint32_t> page_colours = ColoursByCountInside(*page_shot, page);
  ASSERT_GE(page_colours.size(), 2u);
  EXPECT_EQ(page_colours[0], shown(kMagenta)) << testing_support::DescribeColours(*page_shot);
  EXPECT_EQ(page_colours[1], shown(kYellow)) << testing_support::DescribeColours(*page_shot);
  const Box title_row{page.x, CellBox(page, 1, 3).y, page.width, CellBox(page, 1, 3).height};
  EXPECT_GT(CountInside(*page_shot, title_row, shown(kYellow)), 500);
  // Above the cursor's row the page is the 24-bit screen's, pixel for pixel, cut to the depth: the same scaling
  // (every stroke as thick as the others) and the same colours, blends between them included.
  if (depth_bits != 24) {
    const std::optional<Screenshot> reference = WelcomePageAt24Bits();
    ASSERT_TRUE(reference) << "no welcome page on a 24-bit screen to compare with";
    const int cursor_row_top = CellBox(page, 1, 15).y;
    int differing = 0;
    for (int y = page.y; y < cursor_row_top; ++y) {
      for (int x = page.x; x < page.x + page.width; ++x) differing += page_shot->At(x, y) != shown(reference->At(x, y));
    }
    EXPECT_EQ(differing, 0) << "of " << page.width * (cursor_row_top - page.y) << " pixels";
  }

  // Each mode's show lights pixels inside the picture only, and B brings the page back.
  for (const char* mode_key : {"1", "2", "3", "4"}) {
    SCOPED_TRACE(std::string("mode ") + mode_key);
    session.Key(mode_key);
    const std::optional<Screenshot> show = session.WaitForScreen(
        [&](const Screenshot& s) { return BoundingBoxOf(s, shown(kMagenta)).width == 0 && LitPixels(s) > 20; });
    ASSERT_TRUE(show) << "no show: " << session.ProgramErrorOutput();
    KeepScreenshotIfAsked(*show, std::string("show-mode-") + mode_key + "-" + std::to_string(depth_bits) + "-bit");
    const Box lit = LitBox(*show);
    EXPECT_GE(lit.x, picture.x);
    EXPECT_GE(lit.y, picture.y);
    EXPECT_LE(lit.x + lit.width, picture.x + picture.width);
    EXPECT_LE(lit.y + lit.height, picture.y + picture.height);
    session.Key("b");
    ASSERT_TRUE(session.WaitForScreen(welcome)) << "the welcome page did not come back";
  }

  // The farewell: light cyan on blue.
  session.Key("5");
  const Box farewell_cell = CellBox(page, 2, 4);
  const std::optional<Screenshot> farewell = session.WaitForScreen([&](const Screenshot& s) {
    return CountInside(s, farewell_cell, shown(kLightCyan)) > 0 && CountInside(s, farewell_cell, shown(kBlue)) > 0;
  });
  ASSERT_TRUE(farewell) << "no farewell in light cyan on blue: "
                        << testing_support::DescribeColours(session.TakeScreenshot());
  KeepScreenshotIfAsked(*farewell, "farewell-" + std::to_string(depth_bits) + "-bit");
  const std::optional<ProgramEnd> end = session.WaitForProgramEnd();
  ASSERT_TRUE(end) << "the program did not end after the farewell";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, 0);
  EXPECT_EQ(session.ProgramErrorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenDepth, ::testing::Values(15, 16, 24, 30),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Bits"; });

// An 8-bit screen has a colour map of 256 entries, which SDL 2 draws on neither by its surface nor by its renderers.
TEST(ScreenDepth8Bits, TheProgramSaysItCannotStartAndEndsWithExitCode1) {
  XSession session(kScreenWidth, kScreenHeight, 8);
  ASSERT_TRUE(session.ServerRunning()) << "Xvfb did not start";
  session.StartProgram();
  const std::optional<ProgramEnd> end = session.WaitForProgramEnd();
  ASSERT_TRUE(end) << "the program kept running on an 8-bit screen";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, 1);
  const std::string errors = session.ProgramErrorOutput();
  EXPECT_EQ(errors.rfind("dazzle-beads: cannot start: no window (x11: ", 0), 0u) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace window_e2e
