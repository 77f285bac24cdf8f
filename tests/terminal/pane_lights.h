// How much of a captured tmux pane the light show lights: what tests of the
// show in a terminal wait for.
#pragma once

#include "tests/terminal/tmux_session.h"

namespace terminal_testing {

// The picture halves (two a cell) whose colour differs from the most common one, the background.
int LitPictureHalves(const PaneCapture& capture);

}  // namespace terminal_testing
