// The light show run by the real program: the first lights of a run, the
// picture, palette and pauses step for step against an independent model,
// the random sequence across B, and the keys N and B.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/script_building.h"
#include "tests/support/show_model.h"

namespace {

using testing_support::AfterShow;
using testing_support::AtStep;
using testing_support::AtTime;
using testing_support::Key;
using testing_support::ModelRandom;
using testing_support::ModelShow;
using testing_support::RunProgram;

constexpr int64_t kMs = 1'000'000;

struct FirstShowCase {
  char menu_key;
  int width;
  int x, y, colour_index;
  int64_t first_pause_ms, second_pause_ms;  // the random parts, each followed by 1 ms
};

TEST(LightShow, TheFirstStepOfARunDrawsTheKnownLightPaletteChangeAndPauses) {
  const FirstShowCase cases[] = {
      {'1', 320, 0, 6, 220, 29, 53},
      {'2', 640, 0, 15, 220, 6, 11},
  };
  const auto default_palette = testing_support::ReadDefaultPalette();
  for (const FirstShowCase& c : cases) {
    SCOPED_TRACE(c.menu_key);
    testing_support::ProgramRunSetup setup;
    setup.script = {Key(c.menu_key), AtStep('q', 1, true)};
    const auto result = RunProgram(setup);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.poll_count, 1u);
    // A step pauses four times: for key 1 that is 29, 1, 53 and 1 ms, 84 ms in all.
    EXPECT_EQ(result.pause_lengths_ns,
              (std::vector<int64_t>{c.first_pause_ms * kMs, 1 * kMs, c.second_pause_ms * kMs, 1 * kMs}));
    ASSERT_EQ(result.snapshots.size(), 1u);
    const platform::VideoState& shown = result.snapshots[0];
    for (size_t offset = 0; offset < shown.framebuffer.size(); ++offset) {
      // The picture is stored row by row, so x 0, y 6 at width 320 is offset 1920, and x 0, y 15
      // at width 640 is offset 9600.
      const size_t lit_offset = size_t(c.y) * c.width + c.x;
      ASSERT_EQ(shown.framebuffer[offset], offset == lit_offset ? c.colour_index : 0) << "offset " << offset;
    }
    for (int index = 0; index < 256; ++index) {
      // The step changes one palette entry, 69, which is not the light's own index 220; the other
      // 255 must still hold the default colours.
      const platform::PaletteColour want = index == 69 ? platform::PaletteColour{42, 20, 10} : default_palette[index];
      EXPECT_EQ(shown.palette[index], want) << "entry " << index;
    }
  }
}

// The model needs pause_bound_ms for its random pauses; it shrinks as the mode grows, from 145 for
// 320 x 200 to 13 for 1024 x 768.
struct ModeCase {
  char menu_key;
  uint16_t width, height, pause_bound_ms;
};
constexpr ModeCase kModes[] = {{'1', 320, 200, 145}, {'2', 640, 480, 31}, {'3', 800, 600, 21}, {'4', 1024, 768, 13}};

TEST(LightShow, PicturePaletteAndPausesFollowTheRandomSequenceStepForStep) {
  constexpr uint64_t kSteps = 3000;
  for (const ModeCase& mode : kModes) {
    SCOPED_TRACE(mode.menu_key);
    testing_support::ProgramRunSetup setup;
    setup.script = {Key(mode.menu_key), AtStep('q', kSteps, true)};
    const auto result = RunProgram(setup);
    // The generator is created anew for each mode, since each RunProgram call is a new run whose
    // random sequence starts at its beginning.
    ModelRandom random;
    ModelShow model(random, mode.width, mode.height, mode.pause_bound_ms);
    model.Steps(kSteps);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.poll_count, kSteps);
    EXPECT_EQ(result.pause_lengths_ns, model.PausesNs());
    ASSERT_EQ(result.snapshots.size(), 1u);
    EXPECT_TRUE(result.snapshots[0].framebuffer == model.Framebuffer());
    EXPECT_TRUE(result.snapshots[0].palette == model.Palette());
    // Index 0 is what unlit pixels hold, so if a palette change touched entry 0 the whole
    // background would change colour.
    EXPECT_EQ(result.snapshots[0].palette[0], (platform::PaletteColour{0, 0, 0}));
  }
}

TEST(LightShow, BThenTheSameModeContinuesTheRandomSequenceOnAFreshPicture) {
  constexpr uint64_t kFirstSteps = 700;
  constexpr uint64_t kSecondSteps = 500;
  for (const ModeCase& mode : {kModes[0], kModes[3]}) {
    SCOPED_TRACE(mode.menu_key);
    testing_support::ProgramRunSetup setup;
    // Steps are counted over the whole run, so the second show ends at 700 + 500 = 1200, not at
    // 500.
    setup.script = {Key(mode.menu_key), AtStep('b', kFirstSteps), AfterShow(mode.menu_key, 1),
                    AtStep('q', kFirstSteps + kSecondSteps, true)};
    const auto result = RunProgram(setup);

    ModelRandom random;
    ModelShow first(random, mode.width, mode.height, mode.pause_bound_ms);
    first.Steps(kFirstSteps);
    // Both models share one generator, so this one picks up where the first stopped. The first
    // must have taken its 700 steps before this one takes any; the picture, palette and pause list
    // start afresh.
    ModelShow second(random, mode.width, mode.height, mode.pause_bound_ms);
    second.Steps(kSecondSteps);
    // The run keeps one list of pauses for both shows, so the two models' lists are joined in
    // order.
    std::vector<int64_t> pauses = first.PausesNs();
    pauses.insert(pauses.end(), second.PausesNs().begin(), second.PausesNs().end());

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.pause_lengths_ns, pauses);
    ASSERT_EQ(result.snapshots.size(), 1u);
    EXPECT_TRUE(result.snapshots[0].framebuffer == second.Framebuffer());
    EXPECT_TRUE(result.snapshots[0].palette == second.Palette());

    // A second show that started the sequence again would look like the first one's beginning.
    ModelRandom restarted;
    ModelShow repeated(restarted, mode.width, mode.height, mode.pause_bound_ms);
    repeated.Steps(kSecondSteps);
    EXPECT_FALSE(result.snapshots[0].framebuffer == repeated.Framebuffer());
  }
}

TEST(LightShow, NClearsToBlackAtOnceKeepsThePaletteAndTheShowGoesOn) {
  constexpr uint64_t kStepsBeforeN = 400;
  for (const ModeCase& mode : {kModes[1], kModes[2]}) {
    for (char clear_key : {'n', 'N'}) {
      SCOPED_TRACE(std::string(1, mode.menu_key) + clear_key);
      ModelRandom random;
      ModelShow model(random, mode.width, mode.height, mode.pause_bound_ms);
      // The model runs ahead of the program here because the script needs the moment of the clear,
      // which is the model's elapsed time after 400 steps.
      model.Steps(kStepsBeforeN);
      const auto palette_at_clear = model.Palette();
      const int64_t clear_time_ns = model.ElapsedNs();

      testing_support::ProgramRunSetup setup;
      // The snapshot key is typed in the first pause after the clear, so the
      // picture then holds the one light of the step after the clear.
      setup.script = {Key(mode.menu_key), AtStep(clear_key, kStepsBeforeN),
                      AtTime(AtStep('x', kStepsBeforeN), clear_time_ns + 1, true)};
      const auto result = RunProgram(setup);

      model.Clear();
      const testing_support::ModelStep next = model.Step();
      std::vector<uint8_t> expected_picture(size_t(mode.width) * mode.height, 0);
      expected_picture[size_t(next.y) * mode.width + next.x] = static_cast<uint8_t>(next.colour_index);

      EXPECT_EQ(result.exit_code, 0);
      // The key typed during a pause acts only at the end of that step.
      EXPECT_EQ(result.poll_count, kStepsBeforeN + 1);
      ASSERT_EQ(result.snapshots.size(), 1u);
      EXPECT_TRUE(result.snapshots[0].framebuffer == expected_picture);
      // The snapshot falls in the first pause of the next step, before that step's palette change,
      // so the palette is still the one at the clear and has not gone back to the default.
      EXPECT_TRUE(result.snapshots[0].palette == palette_at_clear);
      EXPECT_EQ(result.pause_lengths_ns, model.PausesNs());
    }
  }
}

TEST(LightShow, NThenBTypedQuicklyClearsRunsOneMoreStepThenReturnsToTheMenu) {
  constexpr uint64_t kSteps = 50;
  testing_support::ProgramRunSetup setup;
  // Both keys are due at step 50, but one key is taken per step: n at poll 50, b at poll 51. The 5
  // then ends the program from the menu.
  setup.script = {Key('2'), AtStep('n', kSteps), AtStep('b', kSteps), AfterShow('5', 1)};
  const auto result = RunProgram(setup);
  ModelRandom random;
  ModelShow model(random, 640, 480, 31);
  // The model is not cleared because its picture is not compared, and a clear neither adds a pause
  // nor shifts the random sequence.
  model.Steps(kSteps + 1);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.poll_count, kSteps + 1);
  EXPECT_EQ(result.pause_lengths_ns, model.PausesNs());
  // The first menu and the one after the show each wait for a key.
  EXPECT_EQ(result.key_wait_screens.size(), 2u);
  EXPECT_EQ(result.open_calls, 1);
}

TEST(LightShow, WithoutAKeyTheShowRunsOnAndOnlyLooksAtTheKeyboardOnceAStep) {
  constexpr uint64_t kSteps = 20000;
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('4'), AtStep('q', kSteps)};
  const auto result = RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  // No key is typed before step 20000; a second look at the keyboard within a step would push the
  // poll count above this.
  EXPECT_EQ(result.poll_count, kSteps);
}

}  // namespace
