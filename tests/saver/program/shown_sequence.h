// Whether a screenshot shows the light show of one mode from one start point
// of the random sequence, laid out in a window by the 4:3 rule: the model is
// run step by step until its picture, pixel for pixel and colour for colour,
// is the one the window shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/display/render/scaler.h"
#include "show/mode_table.h"
#include "tests/support/screenshot.h"

namespace saver_e2e {

using testing_support::Box;
using testing_support::Screenshot;

// Where the window lies in a screenshot, and what it should show.
struct ExpectedShow {
  ModeChoice mode;
  uint32_t start_draws = 0;  // draws of the sequence skipped before the first step
  Box window;                // the window's area in the screenshot
};

// The show steps after which `shot` shows exactly `expected`'s picture in its window (black around the 4:3 picture),
// searched up to `most_steps`; nothing when no step matches.
std::optional<uint64_t> StepsShown(const Screenshot& shot, const ExpectedShow& expected, uint64_t most_steps = 20000);

// The window pixels that are not black, for failure messages.
std::string DescribeWindow(const Screenshot& shot, const Box& window);

}  // namespace saver_e2e
