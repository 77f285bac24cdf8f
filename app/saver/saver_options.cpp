// Reading the screen saver's command line. Savers are started by daemons and
// desktops with one dash or two, and with a value after a blank or an equals
// sign; every wrong argument is named in a one-line error.
#include "app/saver/saver_options.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr std::string_view kModeNames = "320x200, 640x480, 800x600 or 1024x768";

std::string ModeName(const ModeChoice& mode) {
  return std::to_string(mode.screen_width) + "x" + std::to_string(mode.screen_height);
}

const ModeChoice* ModeNamed(std::string_view name) {
  for (const ModeChoice& mode : ModeTable) {
    if (name == ModeName(mode)) return &mode;
  }
  return nullptr;
}

// "--name" or "-name" as "name", with the value after an equals sign apart; empty when `argument` is no option.
struct OptionWord {
  std::string_view name;
  std::optional<std::string_view> attached_value;
};

std::optional<OptionWord> ReadOptionWord(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return std::nullopt;
  std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
  OptionWord word;
  if (const size_t equals = name.find('='); equals != std::string_view::npos) {
    word.attached_value = name.substr(equals + 1);
    name = name.substr(0, equals);
  }
  word.name = name;
  return word;
}

}  // namespace

std::optional<uint64_t> ParseWindowNumber(std::string_view text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 20) return std::nullopt;
  for (char digit : digits) {
    const bool decimal_digit = digit >= '0' && digit <= '9';
    const bool hex_digit = (digit >= 'a' && digit <= 'f') || (digit >= 'A' && digit <= 'F');
    if (!decimal_digit && !(hex && hex_digit)) return std::nullopt;
  }
  const std::string whole(digits);
  errno = 0;
  const unsigned long long number = std::strtoull(whole.c_str(), nullptr, hex ? 16 : 10);
  if (errno == ERANGE || number == 0) return std::nullopt;
  return number;
}

SaverOptionsParse ParseSaverOptions(const std::vector<std::string>& arguments) {
  SaverOptionsParse parse;
  SaverOptions& options = parse.options;
  bool root = false;
  bool own_window = false;
  bool window_id = false;
  for (size_t place = 0; place < arguments.size(); ++place) {
    const std::string& argument = arguments[place];
    const std::optional<OptionWord> word = ReadOptionWord(argument);
    if (!word) {
      parse.error = "unexpected argument \"" + argument + "\" (see --help)";
      return parse;
    }
    const bool takes_value = word->name == "window-id" || word->name == "mode";
    const bool known =
        takes_value || word->name == "root" || word->name == "window" || word->name == "help" || word->name == "h";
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
        value = arguments[++place];
      } else {
        parse.error = word->name == "mode" ? "--mode needs a mode: " + std::string(kModeNames)
                                           : "--window-id needs a window number";
        return parse;
      }
    }
    if (word->name == "help" || word->name == "h") {
      options.help = true;
    } else if (word->name == "root") {
      root = true;
    } else if (word->name == "window") {
      own_window = true;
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
  if (window_id) {
    options.target = SaverTarget::kWindowId;
  } else if (root) {
    options.target = SaverTarget::kRoot;
  } else if (own_window) {
    options.target = SaverTarget::kOwnWindow;
  }
  return parse;
}

SaverWindow ChooseSaverWindow(const SaverOptions& options, const char* daemon_window) {
  SaverWindow window;
  const bool daemon_names_a_window = daemon_window != nullptr && *daemon_window != '\0';
  window.started_by_daemon =
      options.target == SaverTarget::kRoot || (options.target != SaverTarget::kOwnWindow && daemon_names_a_window);
  if (options.target == SaverTarget::kWindowId) {
    window.kind = SaverWindow::Kind::kWindowId;
    window.window_id = options.window_id;
    return window;
  }
  if (options.target == SaverTarget::kOwnWindow) return window;
  if (daemon_names_a_window) {
    const std::optional<uint64_t> number = ParseWindowNumber(daemon_window);
    if (!number) {
      window.error = "XSCREENSAVER_WINDOW holds no window number: \"" + std::string(daemon_window) + "\"";
      return window;
    }
    window.kind = SaverWindow::Kind::kWindowId;
    window.window_id = *number;
    return window;
  }
  if (options.target == SaverTarget::kRoot) window.kind = SaverWindow::Kind::kRoot;
  return window;
}

const ModeChoice& LargestModeFitting(int window_width) {
  const ModeChoice* largest = &ModeTable.front();
  for (const ModeChoice& mode : ModeTable) {
    if (mode.screen_width <= window_width) largest = &mode;
  }
  return *largest;
}

std::string SaverHelpText() {
  return "Usage: dazzle-beads-saver [--window-id ID | --root | --window] [--mode MODE]\n"
         "Dazzle Beads as a screen saver: random lights in 256 colours whose palette\n"
         "keeps changing, in one video mode, until it is ended. It reads no keys and\n"
         "no mouse and holds off neither the screen saver nor power saving; SIGTERM,\n"
         "SIGINT and SIGHUP end it, and so does the destruction of its window.\n"
         "\n"
         "  --window-id ID  draw into the X window ID (decimal or 0x hex), such as a\n"
         "                  preview pane\n"
         "  --root          draw into the root window, or into the window that\n"
         "                  XSCREENSAVER_WINDOW names when a daemon started it\n"
         "  --window        draw in a full-screen window of its own, which a key or\n"
         "                  a mouse button closes (a preview)\n"
         "  --mode MODE     320x200, 640x480, 800x600 or 1024x768; by default the\n"
         "                  largest mode whose width fits the window\n"
         "  --help          print this help and exit\n"
         "\n"
         "With none of --window-id, --root and --window it draws into the window\n"
         "XSCREENSAVER_WINDOW names, and without that in a window of its own.\n"
         "Options take one dash or two. Each window position on the desk starts the\n"
         "lights at a point of their sequence of its own, so that several monitors\n"
         "show different lights.\n"
         "\n"
         "Exit status: 0 when the window was closed or destroyed, 1 when there is no\n"
         "X display, 2 for a wrong option or a window that is not there, 129 when the\n"
         "connection to the X display was lost; ended by a signal, it dies by it.\n";
}
