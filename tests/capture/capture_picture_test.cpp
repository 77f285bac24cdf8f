// A picture of the show at a moment is the memory display's framebuffer and
// palette at that moment, scaled as the window scales graphics: each pixel of
// the picture shows the mode's pixel under its centre.
#include <gtest/gtest.h>

#include <string>

#include "platform/display/vga_colours.h"
#include "tests/capture/capture_run.h"
#include "tests/capture/video_reading.h"
#include "tests/support/program_run.h"

namespace {

using capture_testing::DecodedFrame;

struct PictureCase {
  const char* name;
  char menu_key;
  const char* at;  // as typed; half a millisecond past a whole one, so no pause ends at that very moment
  int64_t at_ns;
  const char* size;
  int width;
  int height;
};

const PictureCase kPictureCases[] = {
    {"Mode4After90sAt1440x1080", '4', "90.0005s", 90'000'500'000, "1440x1080", 1440, 1080},
    {"Mode1After20sStretchedTo4By3", '1', "20000.5ms", 20'000'500'000, "1440x1080", 1440, 1080},
    {"Mode3After7sShrunkTo640x480", '3', "7.0005", 7'000'500'000, "640x480", 640, 480},
    {"Mode2AfterAnHourNative", '2', "1h0.0005s", 3'600'000'500'000, "native", 640, 480},
};

void PrintTo(const PictureCase& picture_case, std::ostream* out) { *out << picture_case.name; }

class CapturedPicture : public testing::TestWithParam<PictureCase> {};

// The memory display's video state at `at_ns` of the show in the mode of `menu_key`: recorded as a key comes
// that the script holds back until then, by the wait that spans that moment.
platform::VideoState ShowStateAt(char menu_key, int64_t at_ns) {
  testing_support::ProgramRunSetup setup;
  setup.script = testing_support::TypedKeys(std::string(1, menu_key));
  platform::ScriptedKey marker;
  marker.key = platform::CharacterKey('x');
  marker.not_before_ns = at_ns;
  marker.snapshot_before = true;
  setup.script.push_back(marker);
  const testing_support::ProgramRunResult run = testing_support::RunProgram(setup);
  if (run.snapshots.size() != 1) throw std::runtime_error("the show was not recorded at its moment");
  return run.snapshots[0];
}

TEST_P(CapturedPicture, EqualsTheMemoryDisplaysFramebufferAndPaletteScaled) {
  const PictureCase& picture_case = GetParam();
  const platform::VideoState state = ShowStateAt(picture_case.menu_key, picture_case.at_ns);
  ASSERT_EQ(state.mode, platform::ScreenMode::kGraphics);

  capture_testing::ScratchFolder folder("dazzle-capture-picture-");
  const std::string output = folder.Path() + "/show.png";
  const capture_testing::CaptureEnd end =
      capture_testing::RunCapture({"--mode", std::string(1, picture_case.menu_key), "--at", picture_case.at, "--size",
                                   picture_case.size, "--output", output});
  ASSERT_TRUE(end.exited && end.exit_code == 0) << end.error_output;
  EXPECT_EQ(end.error_output, "") << "quiet when standard error is no terminal";

  const DecodedFrame picture = capture_testing::ReadPicture(output);
  ASSERT_EQ(picture.width, picture_case.width);
  ASSERT_EQ(picture.height, picture_case.height);
  const int source_width = state.graphics_width;
  const int source_height = state.graphics_height;
  int mismatches = 0;
  for (int y = 0; y < picture.height && mismatches < 5; ++y) {
    const int source_y = static_cast<int>((int64_t{y} * 2 + 1) * source_height / (int64_t{picture.height} * 2));
    for (int x = 0; x < picture.width && mismatches < 5; ++x) {
      const int source_x = static_cast<int>((int64_t{x} * 2 + 1) * source_width / (int64_t{picture.width} * 2));
      const uint8_t index = state.framebuffer[static_cast<size_t>(source_y) * source_width + source_x];
      const platform::Rgb colour = platform::PaletteEntryRgb(state.palette[index]);
      const uint32_t expected = (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
      if (picture.At(x, y) == expected) continue;
      ++mismatches;
      ADD_FAILURE() << "pixel " << x << "," << y << " (mode pixel " << source_x << "," << source_y << ", index "
                    << int{index} << ") is " << std::hex << picture.At(x, y) << ", not " << expected;
    }
  }
  // Hours in, the picture is full of lights: the comparison was not one of black against black.
  if (picture_case.at_ns >= 3'600'000'000'000) {
    int lit = 0;
    for (uint8_t index : state.framebuffer) lit += index != 0;
    EXPECT_GT(lit, source_width * source_height / 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, CapturedPicture, testing::ValuesIn(kPictureCases),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace
