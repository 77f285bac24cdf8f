// The saver on a Wayland desktop, as an idle daemon starts it: one saver
// process on each output (`--output NAME`), each with its own show, started
// as outputs come, started again as they move or change size, and left to end
// as they go; the first to see the user back ends them all.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The arguments after the program's name of the saver for the output of that name.
using OutputSaverCommand = std::function<std::vector<std::string>(const std::string& output_name)>;

// Runs the savers until the user is back (0), the last output went away (0), a saver failed (its exit code, or 128
// and its signal) or the compositor went away (129); returns that exit code, with one line in `failure` when there is
// something to say. Ended by a termination signal, it ends the savers and dies by that signal.
int RunOutputSavers(const OutputSaverCommand& command, std::string& failure);
