// xterm and st started on Xvfb with a font whose block glyphs fill their
// cells exactly, the program in them through a small shell script that
// records its process id and exit code, and the window's cells read back.
#include "tests/terminal/emulator_session.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/child_processes.h"
#include "tests/support/screenshot_files.h"
#include "tests/support/shell_quoting.h"
#include "tests/terminal/program_environment.h"

namespace terminal_testing {
namespace {

// Both emulators get this title on their command line, and the constructor finds the window by it,
// so the two uses must agree.
constexpr const char* kWindowTitle = "dazzle-beads-under-test";

std::string Quoted(const std::string& text) { return testing_support::ShellQuoted(text); }

// The emulator's command line. DejaVu Sans Mono at these sizes (10x20 or 5x10 cells in xterm, 10x19 in st) draws the
// block glyphs edge to edge, so a half's colour can be read anywhere inside it.
std::vector<std::string> EmulatorArguments(const EmulatorOptions& options, const std::string& script) {
  // The +0+0 puts the window in the screen's top left corner. CellBox relies on that, since it
  // counts pixels from the screenshot's origin.
  const std::string size = std::to_string(options.columns) + "x" + std::to_string(options.rows) + "+0+0";
  std::vector<std::string> arguments;
  // Zero for both xterm borders matches the border_ of 0 that the constructor assumes. With title
  // operations off, a program's escape sequences can't rename the window before it is found.
  if (options.emulator == Emulator::kXterm) {
    // clang-format off
    arguments = {"xterm", "-geometry", size, "-b", "0", "-bw", "0",
                 "-fa", "DejaVu Sans Mono", "-fs", std::to_string(options.xterm_font_size),
                 "-T", kWindowTitle, "-xrm", "XTerm*allowTitleOps: false"};
    // clang-format on
  } else {
    arguments = {"st", "-g", size, "-f", "DejaVu Sans Mono:pixelsize=16", "-t", kWindowTitle};
  }
  // The caller's arguments must come before -e, because both emulators take everything after it as
  // the command to run.
  arguments.insert(arguments.end(), options.emulator_arguments.begin(), options.emulator_arguments.end());
  arguments.insert(arguments.end(), {"-e", "sh", script});
  return arguments;
}

// This process's environment for the emulator, with its own LANG and none of the locale's overrides.
std::vector<std::string> EmulatorEnvironment(const std::string& display_name, const std::string& locale) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // LC_ALL and LC_CTYPE would win over LANG, so they go. LANG and DISPLAY are dropped here
    // because they are added below, which leaves one entry of each.
    if (name == "LANG" || name == "LC_ALL" || name == "LC_CTYPE" || name == "DISPLAY" || name == "WAYLAND_DISPLAY") {
      continue;
    }
    environment.push_back(text);
  }
  environment.push_back("DISPLAY=" + display_name + ".0");
  environment.push_back("LANG=" + locale);
  return environment;
}

}  // namespace

// An early return leaves window_ at 0, so Started() is false, while the members set so far tell
// the destructor what there is to clean up. The column and row counts must be above zero, as the
// cell size is divided by them.
EmulatorSession::EmulatorSession(const EmulatorOptions& options)
    : server_({options.screen}),
      columns_(options.columns),
      rows_(options.rows),
      border_(options.emulator == Emulator::kSt ? 2 : 0) {
  if (!server_.Running()) return;
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char directory_template[] = "/tmp/dazzle-emulator-XXXXXX";
  if (mkdtemp(directory_template) == nullptr) return;
  directory_ = directory_template;

  std::ostringstream script;
  // The inner sh writes its own process id and then execs the program, which keeps that id, so
  // program-pid names the program and not a shell around it. The program's path arrives as $0 and
  // its arguments as "$@".
  script << "cd " << Quoted(directory_) << "\n"
         << "ulimit -c 0\n"
         << "stty -g > stty-before\n"
         << options.before_program << "\n"
         << ProgramEnvironment(options.term, options.locale, options.colour_term)
         << " sh -c 'echo $$ > program-pid; exec \"$0\" \"$@\"' " << Quoted(options.program);
  for (const std::string& argument : options.arguments) script << " " << Quoted(argument);
  // The exit code is saved at once, since the next command would replace $?. It gets its final
  // name only after after_program has run, and the rename means that a reader finds either no
  // exit-code file or a complete one.
  script << "\n"
         << "echo $? > exit-code.new\n"
         << "stty -g > stty-after\n"
         << options.after_program << "\n"
         << "mv exit-code.new exit-code\n"
         // Keeps the window open to be read; ends with the emulator's hang-up.
         << "exec sleep 600\n";
  const std::string script_path = directory_ + "/run.sh";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the emulator starts.
  std::ofstream(script_path) << script.str();

  testing_support::Launch launch;
  launch.arguments = EmulatorArguments(options, script_path);
  launch.environment = EmulatorEnvironment(server_.DisplayName(), options.emulator_locale);
  launch.error_path = directory_ + "/emulator-stderr";
  emulator_pid_ = testing_support::StartProcess(launch);
  if (emulator_pid_ <= 0) return;
  const unsigned long window = server_.FindWindow(kWindowTitle);
  if (window == 0) return;
  const testing_support::Box box = server_.WindowBox(window);
  // In st, 100 columns of 10 pixels make a window 1004 wide: (1004 - 2 * 2) / 100 = 10. The lower
  // bound of 1 keeps a cell from having no pixels.
  cell_width_ = std::max((box.width - 2 * border_) / columns_, 1);
  cell_height_ = std::max((box.height - 2 * border_) / rows_, 1);
  server_.Focus(window);
  // Set last, so that Started() also means that the cell size is measured and the focus requested.
  window_ = window;
}

EmulatorSession::~EmulatorSession() {
  // Only a program still running: once it ended its process id may be someone else's.
  const int program_pid = ProgramPid();
  if (program_pid > 0 && ReadFile("exit-code").empty()) kill(program_pid, SIGKILL);
  // server_ is a member and is destroyed after this body, so the emulator is ended while its X
  // server still exists.
  if (emulator_pid_ > 0) testing_support::EndProcessGroup(emulator_pid_);
  if (!directory_.empty()) {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

void EmulatorSession::Key(const std::string& key_names) const { server_.Key(key_names); }

// With st's border of 2 and cells of 10x19, column 3, row 2 starts at x = 2 + 30 = 32, y = 2 + 38
// = 40.
testing_support::Box EmulatorSession::CellBox(int column, int row) const {
  return testing_support::Box{border_ + column * cell_width_, border_ + row * cell_height_, cell_width_, cell_height_};
}

ShownCell EmulatorSession::CellIn(const testing_support::Screenshot& shot, int column, int row) const {
  const testing_support::Box box = CellBox(column, row);
  ShownCell cell;
  // A cell that reaches beyond the screenshot comes back with all three colours 0, the same value
  // as kBlack, so the light counts take it as unlit.
  if (box.x + box.width > shot.width || box.y + box.height > shot.height) return cell;
  // In a 10x20 cell the samples lie 5 pixels in and 5 and 15 down, the middle of each half and
  // clear of its edges.
  cell.upper = shot.At(box.x + box.width / 2, box.y + box.height / 4);
  cell.lower = shot.At(box.x + box.width / 2, box.y + box.height * 3 / 4);
  std::map<uint32_t, int> counts;
  int most = 0;
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      const int count = ++counts[shot.At(x, y)];
      // On a tie the colour that reached the count first stays.
      if (count > most) {
        most = count;
        cell.most_common = shot.At(x, y);
      }
    }
  }
  return cell;
}

std::string EmulatorSession::ReadFile(const std::string& name) const {
  std::ifstream file(directory_ + "/" + name);
  std::stringstream text;
  // A missing or empty file inserts nothing, and the result is an empty string. WaitForExit and
  // ProgramPid take that as "not yet".
  text << file.rdbuf();
  return text.str();
}

bool EmulatorSession::WaitForExit(int timeout_ms, int& exit_code) const {
  return testing_support::WaitFor(
      [&] {
        const std::string text = ReadFile("exit-code");
        if (text.empty()) return false;
        // The code is the shell's $?, so a program ended by a signal shows as 128 plus its number,
        // such as 139 for SIGSEGV. Until the file has text, exit_code keeps the caller's value.
        exit_code = std::atoi(text.c_str());
        return true;
      },
      timeout_ms);
}

int EmulatorSession::ProgramPid() const {
  const std::string text = ReadFile("program-pid");
  return text.empty() ? -1 : std::atoi(text.c_str());
}

std::string EmulatorSession::EmulatorErrorOutput() const { return ReadFile("emulator-stderr"); }

void EmulatorSession::SaveWindow(const testing_support::Screenshot& shot, const std::string& path) const {
  testing_support::Screenshot window;
  // The window's size is rebuilt from the measured cells, such as 2 * 2 + 100 * 10 = 1004 for st,
  // and cut to the screenshot so that no pixel outside it is read.
  window.width = std::min(2 * border_ + columns_ * cell_width_, shot.width);
  window.height = std::min(2 * border_ + rows_ * cell_height_, shot.height);
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) window.pixels.push_back(shot.At(x, y));
  }
  testing_support::SaveAsPng(window, path);
}

int LitHalves(const EmulatorSession& session, const testing_support::Screenshot& shot) {
  int lit = 0;
  for (int row = 0; row < session.Rows(); ++row) {
    for (int column = 0; column < session.Columns(); ++column) {
      const ShownCell cell = session.CellIn(shot, column, row);
      // Each comparison adds 0 or 1, so a cell counts up to two.
      lit += (cell.upper != kBlack) + (cell.lower != kBlack);
    }
  }
  return lit;
}

int CellsWithOneHalfLit(const EmulatorSession& session, const testing_support::Screenshot& shot) {
  int cells = 0;
  for (int row = 0; row < session.Rows(); ++row) {
    for (int column = 0; column < session.Columns(); ++column) {
      const ShownCell cell = session.CellIn(shot, column, row);
      // True when exactly one half is black. Two lit halves of different colours don't count.
      cells += (cell.upper == kBlack) != (cell.lower == kBlack);
    }
  }
  return cells;
}

bool ShowsTextPage(const EmulatorSession& session, const testing_support::Screenshot& shot, uint32_t background,
                   int cursor_column, int cursor_row) {
  if (session.Columns() < 80 || session.Rows() < 25) return false;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      if (column == cursor_column && row == cursor_row) continue;
      // The most common colour is compared because a glyph's strokes may cross the points sampled
      // for the two halves.
      if (session.CellIn(shot, column, row).most_common != background) return false;
    }
  }
  return true;
}

LightRuns MeasureLightRuns(const EmulatorSession& session, const testing_support::Screenshot& shot) {
  LightRuns measured;
  for (int column = 0; column < session.Columns(); ++column) {
    uint32_t run_colour = kBlack;
    int run_length = 0;
    // Closes the current run and does nothing when there is none. Columns are visited from left to
    // right, so the first run fixes the leftmost column and each later one moves the rightmost.
    const auto end_run = [&] {
      if (run_length == 0) return;
      ++measured.runs;
      if (measured.leftmost_column < 0) measured.leftmost_column = column;
      measured.rightmost_column = column;
      if (run_length > 1) ++measured.taller_than_a_half;
      run_length = 0;
    };
    for (int row = 0; row < session.Rows(); ++row) {
      const ShownCell cell = session.CellIn(shot, column, row);
      for (const uint32_t half : {cell.upper, cell.lower}) {
        // A change of colour ends a run even without black between. Halves of black, red, red,
        // green, black give two runs, one of them taller than a half.
        if (half != run_colour) end_run();
        run_colour = half;
        if (half != kBlack) ++run_length;
      }
    }
    // A run that reaches the bottom of the window has no following half to end it.
    end_run();
  }
  return measured;
}

bool IsDacColour(uint32_t colour) {
  for (const int shift : {16, 8, 0}) {
    const uint32_t level = (colour >> shift) & 0xFF;
    // The top six bits are widened again by repeating their upper two. 0xAA gives 42, then 168 + 2
    // = 170, and passes; 0xAF gives 43, then 172 + 2 = 174 instead of 175, and fails.
    const uint32_t component = level >> 2;
    if (((component << 2) | (component >> 4)) != level) return false;
  }
  return true;
}

std::optional<testing_support::Screenshot> WaitForWelcomePage(const EmulatorSession& session, uint32_t background) {
  return session.WaitForScreen([&](const testing_support::Screenshot& shot) {
    return ShowsTextPage(session, shot, background, kMenuCursorColumn, kMenuCursorRow);
  });
}

std::optional<testing_support::Screenshot> WaitForLights(const EmulatorSession& session, int lit_halves) {
  return session.WaitForScreen([&](const testing_support::Screenshot& shot) {
    // The text page's cells are all lit: a show has begun once most of them are black.
    int black_page_cells = 0;
    for (int row = 0; row < std::min(25, session.Rows()); ++row) {
      for (int column = 0; column < std::min(80, session.Columns()); ++column) {
        black_page_cells += session.CellIn(shot, column, row).most_common == kBlack;
      }
    }
    // At least 1001 page cells must be black, so a window with fewer cells than that in the page
    // area can't pass. The count of lit halves rules out a screen that has merely been cleared.
    return black_page_cells > 80 * 25 / 2 && LitHalves(session, shot) >= lit_halves;
  });
}

}  // namespace terminal_testing
