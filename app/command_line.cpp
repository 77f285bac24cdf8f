// The command line of dazzle-beads and the texts of --help and --version.
#include "app/command_line.h"

// Turns the arguments into one request and supplies the texts that answer it. An option counts
// only when it stands alone, so --help followed by --version is refused like an unknown word. For
// a refusal the error is filled in without the program's name, which the caller puts before it
// when printing.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command_line;
  // The request already starts as kShow, so an empty list needs nothing set.
  if (arguments.empty()) return command_line;
  if (arguments.size() == 1 && arguments[0] == "--help") {
    command_line.request = CommandLineRequest::kHelp;
  } else if (arguments.size() == 1 && arguments[0] == "--version") {
    command_line.request = CommandLineRequest::kVersion;
  } else {
    command_line.request = CommandLineRequest::kWrong;
    // A single argument is quoted back; with two or more, no one of them can be blamed, so the
    // message states the rule instead.
    command_line.error = arguments.size() == 1 ? "unknown argument \"" + arguments[0] + "\" (see --help)"
                                               : "takes no arguments but --help or --version (see --help)";
  }
  return command_line;
}

// One literal joined from adjacent pieces, so each line needs its own \n.
std::string UsageText() {
  return "Usage: dazzle-beads [--help | --version]\n"
         "A full-screen palette light show: random lights fill the screen in 256\n"
         "colours while the palette keeps changing. It opens a full-screen window\n"
         "when DISPLAY or WAYLAND_DISPLAY names a desktop, else it runs in the\n"
         "terminal it was started from. Without arguments it starts the show.\n"
         "\n"
         "At the welcome page:\n"
         "  1 2 3 4        start the show at 320x200, 640x480, 800x600, 1024x768\n"
         "  5              say farewell and end\n"
         "During the show:\n"
         "  N              blank the screen; the show goes on\n"
         "  B              back to the welcome page\n"
         "  any other key  end the show with the farewell\n"
         "\n"
         "  --help         print this help and exit\n"
         "  --version      print the version and exit\n"
         "\n"
         "The manual page tells the rest: man 6 dazzle-beads\n";
}

// The macro must expand to a string literal, since it is joined to its neighbours at compile time.
std::string VersionText() { return "dazzle-beads " DAZZLE_BEADS_VERSION "\n"; }
