// The capture's command line and frame times, as pure functions: what each
// option means, which mistakes are refused with which words.
#include "app/capture/capture_options.h"

#include <gtest/gtest.h>

#include "app/capture/frame_times.h"

namespace {

// Checks the capture's parsing and frame arithmetic by direct calls, with no child process and no
// files. ParseShowTime and OutputKindOf answer with an optional that is empty for refused text,
// while ParseCaptureOptions returns the options together with an error text and Valid(). Times are
// whole nanoseconds throughout. The tables pair each input with its exact value or with words that
// the error must contain.
struct TimeCase {
  const char* text;
  std::optional<int64_t> nanoseconds;
};

TEST(ShowTime, ReadsNumbersWithUnitsAndRefusesTheRest) {
  // A bare number counts as seconds, but after a part with a unit the next number needs one too:
  // 1h30m is 3600 + 1800 = 5400 s, and 1h30 is refused. The upper bound lies between 8760h and
  // 9000h and holds for the sum, so 8000h8000h fails although each part alone is below it. The
  // int64_t factors come first because these products overflow an int.
  const TimeCase cases[] = {
      {"90s", int64_t{90'000'000'000}},
      {"8h", int64_t{8} * 3600 * 1'000'000'000},
      {"1500ms", int64_t{1'500'000'000}},
      {"1h30m", int64_t{5400} * 1'000'000'000},
      {"2min", int64_t{120'000'000'000}},
      {"2.5", int64_t{2'500'000'000}},
      {"0.0005s", int64_t{500'000}},
      {"0", int64_t{0}},
      {"", std::nullopt},
      {"s", std::nullopt},
      {"soon", std::nullopt},
      {"5 s", std::nullopt},
      {"-3s", std::nullopt},
      {"3sm", std::nullopt},
      {"1h30", std::nullopt},
      {"1.2.3s", std::nullopt},
      {"8760h", int64_t{8760} * 3600 * 1'000'000'000},
      {"9000h", std::nullopt},
      {"8000h8000h", std::nullopt},
  };
  // An empty optional equals only another empty one, so a refusal cannot pass for the valid time
  // 0.
  for (const TimeCase& time : cases) EXPECT_EQ(ParseShowTime(time.text), time.nanoseconds) << time.text;
}

// Case does not matter, and only the last part of the path counts, so the dot in folder.png/show
// is no ending. A name that is nothing but .png has none either.
TEST(OutputKind, FollowsTheNamesEnding) {
  EXPECT_EQ(OutputKindOf("a.png"), OutputKind::kPicture);
  EXPECT_EQ(OutputKindOf("/x/y/show.MP4"), OutputKind::kH264);
  EXPECT_EQ(OutputKindOf("show.webm"), OutputKind::kVp9);
  EXPECT_EQ(OutputKindOf("show.mkv"), OutputKind::kFfv1);
  EXPECT_EQ(OutputKindOf("show.avi"), std::nullopt);
  EXPECT_EQ(OutputKindOf("show"), std::nullopt);
  EXPECT_EQ(OutputKindOf("folder.png/show"), std::nullopt);
  EXPECT_EQ(OutputKindOf(".png"), std::nullopt);
}

TEST(CaptureOptions, DefaultsToOnePictureOfThe1024x768ShowAtItsStartAt1440x1080) {
  const CaptureOptionsParse parse = ParseCaptureOptions({"--output", "a.png"});
  // Stops here on a refusal, before the mode is dereferenced.
  ASSERT_TRUE(parse.Valid()) << parse.error;
  const CaptureOptions& options = parse.options;
  EXPECT_EQ(options.mode->screen_width, 1024);
  EXPECT_EQ(options.screen, CapturedScreen::kShow);
  EXPECT_EQ(options.at_ns, 0);
  // A picture counts as one frame although no length was given.
  EXPECT_EQ(options.FrameCount(), 1);
  EXPECT_FALSE(options.native_size);
  EXPECT_EQ(options.width, 1440);
  EXPECT_EQ(options.height, 1080);
  EXPECT_EQ(options.frames_per_second, 60);
  EXPECT_EQ(options.kind, OutputKind::kPicture);
}

// A value may follow as the next argument or after an equals sign, and the two forms mix freely in
// one command line.
TEST(CaptureOptions, ReadsEveryOptionInBothSpellings) {
  const CaptureOptionsParse parse = ParseCaptureOptions({"--mode=2", "--screen", "farewell", "--at=90s", "--seconds",
                                                         "2.5", "--size=640x480", "--fps", "24", "--output=show.webm"});
  ASSERT_TRUE(parse.Valid()) << parse.error;
  const CaptureOptions& options = parse.options;
  EXPECT_EQ(options.mode->screen_width, 640);
  EXPECT_EQ(options.screen, CapturedScreen::kFarewell);
  EXPECT_EQ(options.at_ns, 90'000'000'000);
  EXPECT_EQ(options.length_ns, 2'500'000'000);
  EXPECT_EQ(options.width, 640);
  EXPECT_EQ(options.height, 480);
  EXPECT_EQ(options.frames_per_second, 24);
  // 2.5 s at 24 frames a second are 60 frames.
  EXPECT_EQ(options.FrameCount(), 60);
  EXPECT_EQ(options.kind, OutputKind::kVp9);
  EXPECT_TRUE(ParseCaptureOptions({"--size", "native", "--output", "a.png"}).options.native_size);
  // Help is recognised even without the output that is otherwise required.
  EXPECT_TRUE(ParseCaptureOptions({"--help"}).options.help);
}

struct RefusedCase {
  std::vector<std::string> arguments;
  const char* words;  // what the one line names
};

TEST(CaptureOptions, RefusesMistakesNamingThem) {
  // Sizes are picked to reach one particular check. 8192x6144 is exactly 4:3 (8192 x 3 = 6144 x
  // 4), so only the bound on size refuses it; 0x0 would satisfy the same equation and needs its
  // own refusal. 300x225 is 4:3 too, but 225 is odd. A length of 0.001 s is above zero yet shorter
  // than a frame at 60 a second, about 16.7 ms.
  const RefusedCase cases[] = {
      {{"--size", "1000x700", "--output", "a.png"}, "--size 1000x700 is not 4:3"},
      {{"--size", "big", "--output", "a.png"}, "--size wants WIDTHxHEIGHT"},
      {{"--size", "0x0", "--output", "a.png"}, "--size wants"},
      {{"--size", "8192x6144", "--output", "a.png"}, "larger than"},
      {{"--output", "a.avi"}, "unknown kind of file"},
      {{"--output", "a.png", "--seconds", "2"}, "is a picture"},
      {{"--output", "a.mkv"}, "say its length with --seconds"},
      {{"--mode", "0", "--output", "a.png"}, "--mode wants 1, 2, 3 or 4"},
      {{"--mode", "one", "--output", "a.png"}, "--mode wants"},
      {{"--screen", "menu", "--output", "a.png"}, "--screen wants welcome, notice or farewell"},
      {{"--at", "later", "--output", "a.png"}, "--at wants"},
      {{"--seconds", "0", "--output", "a.mp4"}, "--seconds wants"},
      {{"--seconds", "100000", "--output", "a.mp4"}, "--seconds wants"},
      {{"--seconds", "0.001", "--output", "a.mp4"}, "shorter than one frame"},
      {{"--fps", "0", "--seconds", "1", "--output", "a.mp4"}, "--fps wants"},
      {{"--fps", "1000", "--seconds", "1", "--output", "a.mp4"}, "--fps wants"},
      {{"--size", "300x225", "--seconds", "1", "--output", "a.webm"}, "even width and height"},
      {{"--mode"}, "--mode needs a value"},
      {{"--output", "a.png", "extra"}, "unexpected argument \"extra\""},
      {{"--frobnicate", "--output", "a.png"}, "unknown option \"--frobnicate\""},
      {{}, "--output FILE is needed"},
  };
  for (const RefusedCase& refused : cases) {
    const CaptureOptionsParse parse = ParseCaptureOptions(refused.arguments);
    EXPECT_FALSE(parse.Valid()) << refused.words;
    EXPECT_NE(parse.error.find(refused.words), std::string::npos) << parse.error;
    // The error carries no newline of its own; the line end is added when it is printed.
    EXPECT_EQ(parse.error.find('\n'), std::string::npos) << parse.error;
  }
  // An odd 4:3 size is fine where colour is kept at full resolution.
  EXPECT_TRUE(ParseCaptureOptions({"--size", "300x225", "--output", "a.png"}).Valid());
  EXPECT_TRUE(ParseCaptureOptions({"--size", "300x225", "--seconds", "1", "--output", "a.mkv"}).Valid());
}

// The index is multiplied before the division, so rounding does not add up. Frame 3 at 60 a second
// falls on 50,000,000 ns, where three rounded periods of 16,666,666 would give 49,999,998. Over
// the 1,728,000 frames of 8 hours that loss would grow to 1.152 ms.
TEST(FrameTimes, FallOnTheFramePeriodFromTheStartWithoutDrift) {
  EXPECT_EQ(FrameTimeNs(0, 60, 0), 0);
  EXPECT_EQ(FrameTimeNs(0, 60, 1), 16'666'666);
  EXPECT_EQ(FrameTimeNs(0, 60, 3), 50'000'000);
  EXPECT_EQ(FrameTimeNs(0, 60, 60 * 3600 * 8), int64_t{8} * 3600 * 1'000'000'000);
  EXPECT_EQ(FrameTimeNs(90'000'000'000, 24, 24), 91'000'000'000);
}

}  // namespace
