// The screen saver's command line, in the style of xscreensaver's savers
// (--window-id, --root, with one dash or two), and which window it draws in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show/mode_table.h"

enum class SaverTarget {
  kChosenByDaemon,  // no option: the window XSCREENSAVER_WINDOW names, else a window of its own
  kWindowId,        // --window-id
  kRoot,            // --root
  kOwnWindow,       // --window
  kTerminal,        // --terminal
  kOutput,          // --output
};

struct SaverOptions {
  SaverTarget target = SaverTarget::kChosenByDaemon;
  uint64_t window_id = 0;            // with kWindowId
  std::string output_name;           // with kOutput
  const ModeChoice* mode = nullptr;  // nullptr: the largest mode whose width fits the window
  bool help = false;
};

// The options, or `error` (one line, without the program's name) when the command line is wrong.
struct SaverOptionsParse {
  SaverOptions options;
  std::string error;
  bool Valid() const { return error.empty(); }
};

// Reads the arguments after the program's name. A later --window-id, --root or --mode replaces an earlier one.
SaverOptionsParse ParseSaverOptions(const std::vector<std::string>& arguments);

// An X window number in decimal or 0x hex, as --window-id and XSCREENSAVER_WINDOW give it; nothing when it is not one.
std::optional<uint64_t> ParseWindowNumber(std::string_view text);

// Where the saver draws.
struct SaverWindow {
  // kWaylandOutputs: a surface of its own on every output of the Wayland desktop, kWaylandOutput on one of them;
  // kTerminal: the terminal it runs in.
  enum class Kind { kWindowId, kRoot, kOwnWindow, kWaylandOutputs, kWaylandOutput, kTerminal };
  Kind kind = Kind::kOwnWindow;
  uint64_t window_id = 0;          // with kWindowId
  std::string output_name;         // with kWaylandOutput
  bool started_by_daemon = false;  // --root or XSCREENSAVER_WINDOW: a daemon runs it, and it goes when the daemon goes
  std::string error;               // XSCREENSAVER_WINDOW named no window number
};

// The window for `options` when XSCREENSAVER_WINDOW holds `daemon_window` and WAYLAND_DISPLAY `wayland_display`
// (nullptr when unset): --terminal, --output and --window-id first; --root and no option take the daemon's window when
// there is one, as xscreensaver's savers do; then the root window for --root; without options every output of the
// Wayland desktop when there is one; a window of its own otherwise. Started with --root or with XSCREENSAVER_WINDOW
// into a window it is given, a daemon started it.
SaverWindow ChooseSaverWindow(const SaverOptions& options, const char* daemon_window, const char* wayland_display);

// The options that a saver on one output gets from the saver of them all: --output `output_name`, and the mode.
std::vector<std::string> OutputSaverArguments(const SaverOptions& options, const std::string& output_name);

// The largest mode whose width fits a window `window_width` pixels wide; the smallest when none does.
const ModeChoice& LargestModeFitting(int window_width);
// The largest mode that loses at most half its rows when shown in `picture_rows` rows; the smallest when none does.
const ModeChoice& LargestModeKeepingHalfItsRows(int picture_rows);

// What --help prints.
std::string SaverHelpText();
