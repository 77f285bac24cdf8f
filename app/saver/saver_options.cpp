// Reading the screen saver's command line. Savers are started by daemons and
// desktops with one dash or two, and with a value after a blank or an equals
// sign; every wrong argument is named in a one-line error.
#include "app/saver/saver_options.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Used only in error messages and kept by hand: ModeNamed goes by ModeTable, so a change to the
// table has to be repeated here and in SaverHelpText.
constexpr std::string_view kModeNames = "320x200, 640x480, 800x600 or 1024x768";

// The one spelling of a mode. ModeNamed compares against it and OutputSaverArguments writes it, so
// the --mode handed to another saver is sure to be read back as the same mode.
std::string ModeName(const ModeChoice& mode) {
  return std::to_string(mode.screen_width) + "x" + std::to_string(mode.screen_height);
}

// The match is exact: "640X480" or "0640x480" gives nullptr. The pointer returned points into
// ModeTable itself, so nobody frees it.
const ModeChoice* ModeNamed(std::string_view name) {
  for (const ModeChoice& mode : ModeTable) {
    if (name == ModeName(mode)) return &mode;
  }
  return nullptr;
}

// "--name" or "-name" as "name", with the value after an equals sign apart; empty when `argument` is no option.
struct OptionWord {
  // Both views look into the argument's own characters, so an OptionWord must not outlive that
  // string.
  std::string_view name;
  // An empty value differs from none: "--mode=" holds an empty value here and does not reach for
  // the next argument, while "--mode" holds nothing and does.
  std::optional<std::string_view> attached_value;
};

std::optional<OptionWord> ReadOptionWord(std::string_view argument) {
  // The size check also makes argument[1] below safe to read. A lone "-" is no option; "--" passes
  // with an empty name, which the parser then reports as unknown.
  if (argument.size() < 2 || argument[0] != '-') return std::nullopt;
  std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
  OptionWord word;
  // Only the first equals sign splits, so "--output=a=b" gives the name "output" and the value
  // "a=b".
  if (const size_t equals = name.find('='); equals != std::string_view::npos) {
    word.attached_value = name.substr(equals + 1);
    name = name.substr(0, equals);
  }
  word.name = name;
  return word;
}

// An environment variable that is set and not empty.
bool Named(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

// Checks each character itself before converting, because strtoull alone would also accept leading
// blanks, a sign and trailing text.
std::optional<uint64_t> ParseWindowNumber(std::string_view text) {
  // With nothing after it, "0x" does not count as hex; its "x" then fails the digit check.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view digits = hex ? text.substr(2) : text;
  // Twenty digits is the length of the largest 64-bit number in decimal, 18446744073709551615.
  // Leading zeros count towards the limit.
  if (digits.empty() || digits.size() > 20) return std::nullopt;
  for (char digit : digits) {
    const bool decimal_digit = digit >= '0' && digit <= '9';
    const bool hex_digit = (digit >= 'a' && digit <= 'f') || (digit >= 'A' && digit <= 'F');
    if (!decimal_digit && !(hex && hex_digit)) return std::nullopt;
  }
  // strtoull needs a terminating zero, which a string_view does not promise.
  const std::string whole(digits);
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  // The base is given outright, so "010" is ten and not octal eight. Twenty nines pass the length
  // check but overflow, and are caught by ERANGE.
  const unsigned long long number = std::strtoull(whole.c_str(), nullptr, hex ? 16 : 10);
  if (errno == ERANGE || number == 0) return std::nullopt;
  return number;
}

// Stops at the first wrong argument, leaving the options read so far in place, so a caller has to
// look at Valid() before using them. Combinations are judged only after the loop, which makes the
// order of the options irrelevant to them.
SaverOptionsParse ParseSaverOptions(const std::vector<std::string>& arguments) {
  SaverOptionsParse parse;
  SaverOptions& options = parse.options;
  bool root = false;
  bool own_window = false;
  bool window_id = false;
  bool terminal = false;
  bool output = false;
  for (size_t place = 0; place < arguments.size(); ++place) {
    const std::string& argument = arguments[place];
    const std::optional<OptionWord> word = ReadOptionWord(argument);
    if (!word) {
      parse.error = "unexpected argument \"" + argument + "\" (see --help)";
      return parse;
    }
    // Each name listed here needs a branch of its own below, since the final else treats whatever
    // is left as --mode.
    const bool takes_value = word->name == "window-id" || word->name == "mode" || word->name == "output";
    const bool known = takes_value || word->name == "root" || word->name == "window" || word->name == "terminal" ||
                       word->name == "help" || word->name == "h";
    if (!known) {
      parse.error = "unknown option \"" + argument + "\" (see --help)";
      return parse;
    }
    if (!takes_value && word->attached_value) {
      parse.error = "--" + std::string(word->name) + " takes no value";
      return parse;
    }
    std::string_view value;
    if (takes_value) {
      if (word->attached_value) {
        value = *word->attached_value;
      } else if (place + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like, and the loop skips it: "--mode
        // --root" complains of a mode called "--root".
        value = arguments[++place];
      } else {
        parse.error = word->name == "mode"     ? "--mode needs a mode: " + std::string(kModeNames)
                      : word->name == "output" ? "--output needs an output's name"
                                               : "--window-id needs a window number";
        return parse;
      }
    }
    if (word->name == "help" || word->name == "h") {
      // Reading goes on after --help, so a wrong argument behind it still gives an error.
      options.help = true;
    } else if (word->name == "root") {
      root = true;
    } else if (word->name == "window") {
      own_window = true;
    } else if (word->name == "terminal") {
      terminal = true;
    } else if (word->name == "output") {
      // Reached by "--output=" as well as by an empty argument after --output.
      if (value.empty()) {
        parse.error = "--output needs an output's name";
        return parse;
      }
      output = true;
      options.output_name = std::string(value);
    } else if (word->name == "window-id") {
      const std::optional<uint64_t> number = ParseWindowNumber(value);
      if (!number) {
        parse.error = "--window-id wants a window number in decimal or 0x hex, not \"" + std::string(value) + "\"";
        return parse;
      }
      window_id = true;
      options.window_id = *number;
    } else {
      options.mode = ModeNamed(value);
      if (options.mode == nullptr) {
        parse.error = "--mode wants " + std::string(kModeNames) + ", not \"" + std::string(value) + "\"";
        return parse;
      }
    }
  }
  if (own_window && (root || window_id)) {
    parse.error = "--window draws in a window of its own and goes with neither --root nor --window-id";
    return parse;
  }
  if (terminal && (root || window_id || own_window || output)) {
    parse.error = "--terminal draws in the terminal and goes with none of --root, --window-id, --window and --output";
    return parse;
  }
  if (output && (root || window_id || own_window)) {
    parse.error = "--output covers a Wayland output and goes with none of --root, --window-id and --window";
    return parse;
  }
  // The checks above leave one pair that can stand together, --root with --window-id; the order
  // here lets the window number win. With no target option at all, kChosenByDaemon stays.
  if (terminal) {
    options.target = SaverTarget::kTerminal;
  } else if (output) {
    options.target = SaverTarget::kOutput;
  } else if (window_id) {
    options.target = SaverTarget::kWindowId;
  } else if (root) {
    options.target = SaverTarget::kRoot;
  } else if (own_window) {
    options.target = SaverTarget::kOwnWindow;
  }
  return parse;
}

SaverWindow ChooseSaverWindow(const SaverOptions& options, const char* daemon_window, const char* wayland_display) {
  SaverWindow window;
  const bool daemon_names_a_window = Named(daemon_window);
  // Settled before the returns below, so that each of them carries it. A --window-id counts as a
  // daemon's only when XSCREENSAVER_WINDOW is set too; --root always counts.
  window.started_by_daemon =
      options.target == SaverTarget::kRoot ||
      ((options.target == SaverTarget::kChosenByDaemon || options.target == SaverTarget::kWindowId) &&
       daemon_names_a_window);
  if (options.target == SaverTarget::kTerminal) {
    window.kind = SaverWindow::Kind::kTerminal;
    return window;
  }
  if (options.target == SaverTarget::kOutput) {
    window.kind = SaverWindow::Kind::kWaylandOutput;
    window.output_name = options.output_name;
    return window;
  }
  if (options.target == SaverTarget::kWindowId) {
    window.kind = SaverWindow::Kind::kWindowId;
    window.window_id = options.window_id;
    return window;
  }
  // The kind is already kOwnWindow by default. Past this line only --root and the case without a
  // target option remain.
  if (options.target == SaverTarget::kOwnWindow) return window;
  if (daemon_names_a_window) {
    const std::optional<uint64_t> number = ParseWindowNumber(daemon_window);
    if (!number) {
      // The kind keeps its default here, so only `error` tells this result from a real choice of
      // an own window.
      window.error = "XSCREENSAVER_WINDOW holds no window number: \"" + std::string(daemon_window) + "\"";
      return window;
    }
    window.kind = SaverWindow::Kind::kWindowId;
    window.window_id = *number;
    return window;
  }
  // --root is asked before the Wayland display, so it keeps the root window even where
  // WAYLAND_DISPLAY is set.
  if (options.target == SaverTarget::kRoot) {
    window.kind = SaverWindow::Kind::kRoot;
  } else if (Named(wayland_display)) {
    window.kind = SaverWindow::Kind::kWaylandOutputs;
  }
  return window;
}

// Name and value go as separate words, so the output's name needs no quoting. Without a chosen
// mode --mode is left out, and the saver started is free to choose for its own output.
std::vector<std::string> OutputSaverArguments(const SaverOptions& options, const std::string& output_name) {
  std::vector<std::string> arguments = {"--output", output_name};
  if (options.mode != nullptr) arguments.insert(arguments.end(), {"--mode", ModeName(*options.mode)});
  return arguments;
}

// Relies on ModeTable running from smallest to largest, because the last fit wins. A width of 1000
// gives 800x600; a width of 300 fits nothing and keeps the first entry.
const ModeChoice& LargestModeFitting(int window_width) {
  const ModeChoice* largest = &ModeTable.front();
  for (const ModeChoice& mode : ModeTable) {
    if (mode.screen_width <= window_width) largest = &mode;
  }
  return *largest;
}

const ModeChoice& LargestModeKeepingHalfItsRows(int picture_rows) {
  const ModeChoice* largest = &ModeTable.front();
  for (const ModeChoice& mode : ModeTable) {
    // Doubling the rows avoids the rounding of a halved height. With 240 picture rows the bound is
    // 480, so 640x480 still goes and 800x600, which needs 300 rows, does not.
    if (mode.screen_height <= 2 * picture_rows) largest = &mode;
  }
  return *largest;
}

// Plain text that nothing checks against the parser: a new option, mode or exit code has to be
// added here by hand.
std::string SaverHelpText() {
  return "Usage: dazzle-beads-saver [--window-id ID | --root | --window | --terminal |\n"
         "                          --output NAME] [--mode MODE]\n"
         "Dazzle Beads as a screen saver: random lights in 256 colours whose palette\n"
         "keeps changing, in one video mode, until it is ended. It holds off neither\n"
         "the screen saver nor power saving; SIGTERM, SIGINT and SIGHUP end it, and\n"
         "so does the destruction of its window.\n"
         "\n"
         "  --window-id ID  draw into the X window ID (decimal or 0x hex), such as a\n"
         "                  preview pane\n"
         "  --root          draw into the root window, or into the window that\n"
         "                  XSCREENSAVER_WINDOW names when a daemon started it\n"
         "  --window        draw in a full-screen window of its own, which a key or\n"
         "                  a mouse button closes (a preview)\n"
         "  --terminal      draw in the terminal it runs in, until any key\n"
         "  --output NAME   on a Wayland desktop, cover only the output NAME (such as\n"
         "                  HDMI-A-1), until the user is back\n"
         "  --mode MODE     320x200, 640x480, 800x600 or 1024x768; by default the\n"
         "                  largest mode whose width fits the window (in a terminal:\n"
         "                  that loses at most half its rows there)\n"
         "  --help          print this help and exit\n"
         "\n"
         "With none of --window-id, --root, --window and --terminal it draws into the\n"
         "window XSCREENSAVER_WINDOW names; without that, on a Wayland desktop\n"
         "(WAYLAND_DISPLAY) over every output, above every window, until a key, a\n"
         "button, a touch or a movement of the pointer, as an idle daemon such as\n"
         "swayidle starts it; else in a window of its own.\n"
         "Options take one dash or two. Each window or output position on the desk\n"
         "starts the lights at a point of their sequence of its own, so that several\n"
         "monitors show different lights. It locks nothing: locking stays with the\n"
         "desktop's locker.\n"
         "\n"
         "Exit status: 0 when the window was closed or destroyed, or a key or the\n"
         "pointer ended it, or the last output went away, 1 when there is no display\n"
         "(or a terminal shows fewer than 256 colours), 2 for a wrong option or a\n"
         "window that is not there, 3 when the output --output names went away, 129\n"
         "when the connection to the display was lost; ended by a signal, it dies by\n"
         "it.\n";
}
