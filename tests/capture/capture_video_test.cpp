// The capture's videos read back with FFmpeg's libraries: a lossless one
// shows, frame by frame, the independent model's lights at their times and
// every background flash of the first minute; a farewell blinks in both
// phases; lossy ones have the length, size and frame rate asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/display/render/text_page_rasteriser.h"
#include "platform/display/vga_colours.h"
#include "show/mode_table.h"
#include "tests/capture/capture_run.h"
#include "tests/capture/video_reading.h"
#include "tests/support/show_model.h"

namespace {

using capture_testing::DecodedFrame;
using platform::PaletteColour;

constexpr int64_t kMillisecondNs = 1'000'000;

uint32_t Packed(const PaletteColour& colour) {
  const platform::Rgb rgb = platform::PaletteEntryRgb(colour);
  return (uint32_t{rgb.red} << 16) | (uint32_t{rgb.green} << 8) | rgb.blue;
}

// A background flash of the model: entry 0 given a colour by a step, until the step ends.
struct ModelFlash {
  int64_t start_ns;
  int64_t end_ns;
  PaletteColour colour;
};

// The model's show on its own clock: a step plots at its start, changes the palette after its first pause and the
// 1 ms after it, and puts entry 0 back to black after its second pause and 1 ms, where the next step starts.
class ModelTimeline {
 public:
  ModelTimeline(uint16_t width, uint16_t height, uint16_t pause_bound_ms)
      : width_(width),
        height_(height),
        pause_bound_ms_(pause_bound_ms),
        framebuffer_(size_t{width} * height, 0),
        palette_(testing_support::ReadDefaultPalette()) {
    step_ = testing_support::DrawStep(random_, width_, height_, pause_bound_ms_);
  }

  // Applies every change made at or before `time_ns`.
  void AdvanceTo(int64_t time_ns) {
    for (;;) {
      const int64_t palette_ns = step_start_ns_ + (int64_t{step_.first_pause_ms} + 1) * kMillisecondNs;
      const int64_t end_ns = palette_ns + (int64_t{step_.second_pause_ms} + 1) * kMillisecondNs;
      if (stage_ == 0) {
        if (step_start_ns_ > time_ns) return;
        framebuffer_[size_t{step_.y} * width_ + step_.x] = static_cast<uint8_t>(step_.colour_index);
        stage_ = 1;
      } else if (stage_ == 1) {
        if (palette_ns > time_ns) return;
        const PaletteColour colour{static_cast<uint8_t>(step_.red), static_cast<uint8_t>(step_.green),
                                   static_cast<uint8_t>(step_.blue)};
        palette_[step_.palette_index] = colour;
        if (step_.palette_index == 0 && colour != PaletteColour{}) flashes_.push_back({palette_ns, end_ns, colour});
        stage_ = 2;
      } else {
        if (end_ns > time_ns) return;
        palette_[0] = PaletteColour{};
        step_start_ns_ = end_ns;
        step_ = testing_support::DrawStep(random_, width_, height_, pause_bound_ms_);
        stage_ = 0;
      }
    }
  }

  const std::vector<uint8_t>& Framebuffer() const { return framebuffer_; }
  const std::array<PaletteColour, 256>& Palette() const { return palette_; }
  const std::vector<ModelFlash>& Flashes() const { return flashes_; }

 private:
  testing_support::ModelRandom random_;
  uint16_t width_, height_, pause_bound_ms_;
  std::vector<uint8_t> framebuffer_;
  std::array<PaletteColour, 256> palette_;
  testing_support::ModelStep step_{};
  int64_t step_start_ns_ = 0;
  int stage_ = 0;
  std::vector<ModelFlash> flashes_;
};

int64_t FrameNs(int64_t frame_index, int frames_per_second) { return frame_index * 1'000'000'000 / frames_per_second; }

struct LosslessCase {
  const char* name;
  char menu_key;
  const char* size;
  int width;  // of the frames
  int height;
  int least_flashes;  // the model's flashes in the minute: fewer would prove little
};

void PrintTo(const LosslessCase& lossless, std::ostream* out) { *out << lossless.name; }

class CapturedLosslessVideo : public testing::TestWithParam<LosslessCase> {};

TEST_P(CapturedLosslessVideo, ShowsTheModelsLightsAtTheirTimesAndEveryFlashOfTheFirstMinute) {
  const LosslessCase& lossless = GetParam();
  const ModeChoice& mode = ModeTable[lossless.menu_key - '1'];
  constexpr int kFramesPerSecond = 60;
  constexpr int kSeconds = 60;
  capture_testing::ScratchFolder folder("dazzle-capture-lossless-");
  const std::string output = folder.Path() + "/show.mkv";
  const capture_testing::CaptureEnd end =
      capture_testing::RunCapture({"--mode", std::string(1, lossless.menu_key), "--seconds", std::to_string(kSeconds),
                                   "--size", lossless.size, "--output", output});
  ASSERT_TRUE(end.exited && end.exit_code == 0) << end.error_output;

  // Each frame pixel shows the mode's pixel under its centre.
  std::vector<int> source_column(lossless.width);
  std::vector<int> source_row(lossless.height);
  for (int x = 0; x < lossless.width; ++x) source_column[x] = (2 * x + 1) * mode.screen_width / (2 * lossless.width);
  for (int y = 0; y < lossless.height; ++y) source_row[y] = (2 * y + 1) * mode.screen_height / (2 * lossless.height);

  ModelTimeline model(mode.screen_width, mode.screen_height, mode.pause_bound_ms);
  std::vector<uint32_t> background_by_frame;
  size_t flashes_seen = 0;
  int mismatched_frames = 0;
  const capture_testing::VideoFacts facts =
      capture_testing::ReadFrames(output, [&](int64_t index, const DecodedFrame& frame) {
        const int64_t frame_ns = FrameNs(index, kFramesPerSecond);
        model.AdvanceTo(frame_ns);
        // The frame shows the background as it is, or else the latest flash that began since the last frame.
        PaletteColour background = model.Palette()[0];
        if (background == PaletteColour{} && model.Flashes().size() > flashes_seen) {
          background = model.Flashes().back().colour;
        }
        flashes_seen = model.Flashes().size();
        background_by_frame.push_back(Packed(background));
        std::array<uint32_t, 256> colours;
        for (int entry = 0; entry < 256; ++entry) colours[entry] = Packed(model.Palette()[entry]);
        colours[0] = Packed(background);
        // Plain pointers: the sanitizer build runs this for hundreds of millions of pixels.
        const uint32_t* colour_of = colours.data();
        const int* column_of = source_column.data();
        for (int y = 0; y < lossless.height; ++y) {
          const uint8_t* mode_row = model.Framebuffer().data() + size_t(source_row[y]) * mode.screen_width;
          const uint32_t* shown_row = frame.pixels.data() + size_t(y) * lossless.width;
          int x = 0;
          while (x < lossless.width && shown_row[x] == colour_of[mode_row[column_of[x]]]) ++x;
          if (x == lossless.width) continue;
          if (++mismatched_frames <= 3) {
            ADD_FAILURE() << "frame " << index << " at " << frame_ns / kMillisecondNs << " ms, pixel " << x << "," << y
                          << ": " << std::hex << shown_row[x] << " instead of " << colours[mode_row[column_of[x]]];
          }
          break;
        }
      });
  EXPECT_EQ(mismatched_frames, 0);
  ASSERT_EQ(facts.frame_count, kSeconds * kFramesPerSecond);
  EXPECT_EQ(facts.codec, "ffv1");

  // Every flash of the minute is the background of the first frame at or after its start, unless a later one began
  // before that frame (none does in these minutes); in the 1024x768 show many end before that frame comes.
  int flashes_between_frames = 0;
  int flashes = 0;
  for (const ModelFlash& flash : model.Flashes()) {
    if (flash.start_ns >= int64_t{kSeconds} * 1'000'000'000) continue;
    ++flashes;
    int64_t frame = flash.start_ns * kFramesPerSecond / 1'000'000'000;
    while (FrameNs(frame, kFramesPerSecond) < flash.start_ns) ++frame;
    ASSERT_LT(frame, static_cast<int64_t>(background_by_frame.size()));
    EXPECT_EQ(background_by_frame[frame], Packed(flash.colour))
        << "the flash at " << flash.start_ns / kMillisecondNs << " ms got no frame";
    if (FrameNs(frame, kFramesPerSecond) >= flash.end_ns) ++flashes_between_frames;
  }
  std::printf("%d flashes in the minute, %d of them between two frames\n", flashes, flashes_between_frames);
  EXPECT_GE(flashes, lossless.least_flashes);
  if (mode.pause_bound_ms < 16) {
    EXPECT_GE(flashes_between_frames, 1) << "no flash of the minute fell between two frames";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CapturedLosslessVideo,
                         testing::Values(LosslessCase{"Mode4At512x384", '4', "512x384", 512, 384, 5},
                                         LosslessCase{"Mode1Native", '1', "native", 320, 200, 1}),
                         [](const testing::TestParamInfo<LosslessCase>& info) { return std::string(info.param.name); });

TEST(CapturedFarewell, BlinksInBothPhasesAndEachFrameShowsItsMomentsPhase) {
  capture_testing::ScratchFolder folder("dazzle-capture-farewell-");
  const std::string output = folder.Path() + "/farewell.mkv";
  constexpr int kFramesPerSecond = 30;
  const capture_testing::CaptureEnd end = capture_testing::RunCapture(
      {"--screen", "farewell", "--seconds", "2", "--fps", "30", "--size", "native", "--output", output});
  ASSERT_TRUE(end.exited && end.exit_code == 0) << end.error_output;

  std::map<std::pair<bool, bool>, std::vector<uint32_t>> picture_by_phases;
  int frames_off_their_phase = 0;
  const capture_testing::VideoFacts facts =
      capture_testing::ReadFrames(output, [&](int64_t index, const DecodedFrame& frame) {
        const platform::TextPhases phases = platform::PhasesAt(FrameNs(index, kFramesPerSecond));
        const auto key = std::make_pair(phases.blinking_shown, phases.cursor_shown);
        const auto found = picture_by_phases.find(key);
        if (found == picture_by_phases.end()) {
          picture_by_phases[key] = frame.pixels;
        } else if (found->second != frame.pixels) {
          ++frames_off_their_phase;
        }
      });
  EXPECT_EQ(facts.frame_count, 60);
  EXPECT_EQ(facts.width, platform::kTextPictureWidth);
  EXPECT_EQ(frames_off_their_phase, 0) << "frames of one phase that differ";
  const auto shown = picture_by_phases.find({true, true});
  const auto hidden = picture_by_phases.find({false, true});
  ASSERT_TRUE(shown != picture_by_phases.end() && hidden != picture_by_phases.end())
      << "the mark was not seen in both phases";
  EXPECT_NE(shown->second, hidden->second) << "the mark does not blink";
}

struct LossyCase {
  const char* name;
  std::vector<std::string> arguments;  // before --output
  const char* file_name;
  const char* codec;
  int width;
  int height;
  int frames_per_second;
  int64_t frame_count;
};

void PrintTo(const LossyCase& lossy, std::ostream* out) { *out << lossy.name; }

class CapturedLossyVideo : public testing::TestWithParam<LossyCase> {};

TEST_P(CapturedLossyVideo, HasTheLengthSizeAndFrameRateAsked) {
  const LossyCase& lossy = GetParam();
  capture_testing::ScratchFolder folder("dazzle-capture-lossy-");
  const std::string output = folder.Path() + "/" + lossy.file_name;
  std::vector<std::string> arguments = lossy.arguments;
  arguments.insert(arguments.end(), {"--output", output});
  const capture_testing::CaptureEnd end = capture_testing::RunCapture(arguments);
  ASSERT_TRUE(end.exited && end.exit_code == 0) << end.error_output;
  EXPECT_EQ(end.error_output, "");
  EXPECT_EQ(folder.FileNames(), std::vector<std::string>{lossy.file_name});

  // The first frame against a lossless picture of the same moment, where the picture is flat (its colour the same
  // for two pixels all round), for the colour of a 4:2:0 video is kept only for blocks of 2x2: the same colours
  // there, channel by channel, so no red and blue swapped, no range squeezed and no other matrix.
  std::vector<std::string> picture_arguments;
  for (size_t place = 0; place < lossy.arguments.size(); ++place) {
    if (lossy.arguments[place] == "--seconds" || lossy.arguments[place] == "--fps") {
      ++place;
    } else {
      picture_arguments.push_back(lossy.arguments[place]);
    }
  }
  picture_arguments.insert(picture_arguments.end(), {"--output", folder.Path() + "/first.png"});
  const capture_testing::CaptureEnd picture_end = capture_testing::RunCapture(picture_arguments);
  ASSERT_TRUE(picture_end.exited && picture_end.exit_code == 0) << picture_end.error_output;
  const DecodedFrame picture = capture_testing::ReadPicture(folder.Path() + "/first.png");

  std::set<uint32_t> colours_of_last_frame;
  bool first_frame_compared = false;
  const capture_testing::VideoFacts facts =
      capture_testing::ReadFrames(output, [&](int64_t index, const DecodedFrame& frame) {
        colours_of_last_frame = std::set<uint32_t>(frame.pixels.begin(), frame.pixels.end());
        if (index != 0 || frame.pixels.size() != picture.pixels.size()) return;
        const auto flat = [&](int x, int y) {
          for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
              if (picture.At(x + dx, y + dy) != picture.At(x, y)) return false;
            }
          }
          return true;
        };
        int64_t flat_pixels = 0;
        int64_t difference_sum = 0;
        for (int y = 2; y + 2 < picture.height; ++y) {
          for (int x = 2; x + 2 < picture.width; ++x) {
            if (!flat(x, y)) continue;
            ++flat_pixels;
            for (int shift : {16, 8, 0}) {
              const int difference = std::abs(static_cast<int>((frame.At(x, y) >> shift) & 0xFF) -
                                              static_cast<int>((picture.At(x, y) >> shift) & 0xFF));
              difference_sum += difference;
            }
          }
        }
        EXPECT_GT(flat_pixels, int64_t{picture.width} * picture.height / 4);
        const double mean_difference = static_cast<double>(difference_sum) / static_cast<double>(3 * flat_pixels);
        EXPECT_LT(mean_difference, 1.5) << "levels off in the picture's flat parts";
        first_frame_compared = true;
      });
  EXPECT_EQ(facts.codec, lossy.codec);
  EXPECT_EQ(facts.width, lossy.width);
  EXPECT_EQ(facts.height, lossy.height);
  EXPECT_EQ(facts.frame_rate_numerator, lossy.frames_per_second);
  EXPECT_EQ(facts.frame_rate_denominator, 1);
  EXPECT_EQ(facts.frame_count, lossy.frame_count);
  EXPECT_NEAR(facts.duration_seconds, static_cast<double>(lossy.frame_count) / lossy.frames_per_second, 0.05);
  EXPECT_TRUE(first_frame_compared);
  EXPECT_GT(colours_of_last_frame.size(), 2u) << "the frames hold no picture";
}

// One case a line.
// clang-format off
const LossyCase kLossyCases[] = {
    {"H264ByDefault1440x1080At60", {"--seconds", "1"}, "show.mp4", "h264", 1440, 1080, 60, 60},
    {"H264At640x480And30", {"--mode", "2", "--at", "90s", "--seconds", "2", "--fps", "30", "--size", "640x480"},
     "show.mp4", "h264", 640, 480, 30, 60},
    {"Vp9At320x240And24", {"--mode", "1", "--seconds", "1.5", "--fps", "24", "--size", "320x240"},
     "show.webm", "vp9", 320, 240, 24, 36},
    {"NoticeInH264", {"--screen", "notice", "--seconds", "1", "--fps", "25", "--size", "960x720"},
     "notice.mp4", "h264", 960, 720, 25, 25},
    {"FarewellInH264", {"--screen", "farewell", "--seconds", "1", "--size", "native"},
     "farewell.mp4", "h264", 720, 400, 60, 60},
    {"FarewellInVp9", {"--screen", "farewell", "--seconds", "1", "--fps", "30"},
     "farewell.webm", "vp9", 1440, 1080, 30, 30},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Kinds, CapturedLossyVideo, testing::ValuesIn(kLossyCases),
                         [](const testing::TestParamInfo<LossyCase>& info) { return std::string(info.param.name); });

}  // namespace
