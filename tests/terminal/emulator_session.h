// The real program in a real terminal emulator, xterm or st, on a private X
// server: the environment the program sees and the emulator's own locale
// chosen by the test, keys typed with xdotool, the window read back cell by
// cell from xwd screenshots, and what the emulator wrote on its standard error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/x_server.h"

namespace terminal_testing {

enum class Emulator { kXterm, kSt };

struct EmulatorOptions {
  Emulator emulator = Emulator::kXterm;
  int columns = 100;
  int rows = 30;
  // What the program sees: TERM, COLORTERM (empty: unset) and LANG (LC_ALL and LC_CTYPE are unset).
  std::string term = "xterm-256color";
  std::string colour_term;
  std::string locale = "C.UTF-8";
  // The emulator's own LANG, which decides whether it reads UTF-8.
  std::string emulator_locale = "C.UTF-8";
  std::vector<std::string> emulator_arguments;     // more for the emulator's command line
  int xterm_font_size = 12;                        // points of DejaVu Sans Mono in xterm: 12 gives 10x20 cells, 6 5x10
  testing_support::ScreenSize screen{1280, 1024};  // of the X server
  std::string program = DAZZLE_BEADS_BINARY;       // the program to run
  std::vector<std::string> arguments;              // the program's
  // Shell lines run in the work folder just before the program, and after it with its exit code not yet reported
  // (WaitForExit waits for them too).
  std::string before_program;
  std::string after_program;
};

// What a cell of the window shows: the colours at the middle of its upper and lower half, and its most common colour
// (a text cell's background).
struct ShownCell {
  uint32_t upper = 0;
  uint32_t lower = 0;
  uint32_t most_common = 0;
};

class EmulatorSession {
 public:
  // Starts an X server, the emulator on it at `columns` x `rows` cells with the program in it, and focuses it.
  explicit EmulatorSession(const EmulatorOptions& options);
  // Ends the program, the emulator and the X server.
  ~EmulatorSession();
  EmulatorSession(const EmulatorSession&) = delete;
  EmulatorSession& operator=(const EmulatorSession&) = delete;

  // True once the emulator's window is up and focused.
  bool Started() const { return window_ != 0; }
  // Types xdotool key names (e.g. "4", "alt+n", "Escape") into the emulator.
  void Key(const std::string& key_names) const;
  // A screenshot of the whole X screen; the window is at its top left.
  testing_support::Screenshot TakeScreenshot() const { return server_.TakeScreenshot(); }
  // Takes screenshots until `condition` holds or `timeout_ms` passed; returns the one that held. The default leaves
  // room for a machine busy with the whole sanitizer suite, where a 400x150 xterm once took over 10 s to show lights.
  std::optional<testing_support::Screenshot> WaitForScreen(
      const std::function<bool(const testing_support::Screenshot&)>& condition, int timeout_ms = 30'000) const {
    return server_.WaitForScreen(0, condition, timeout_ms);
  }
  // The pixels of cell (column, row), 0-based, in a screenshot.
  testing_support::Box CellBox(int column, int row) const;
  ShownCell CellIn(const testing_support::Screenshot& shot, int column, int row) const;
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Waits for the program to end; true with `exit_code` set when it did within `timeout_ms`.
  bool WaitForExit(int timeout_ms, int& exit_code) const;
  // The program's process id once it runs, else -1.
  int ProgramPid() const;
  // What the emulator wrote on its standard error so far (st reports sequences it does not know there).
  std::string EmulatorErrorOutput() const;
  // The terminal settings (stty -g) before the program started and after it ended.
  std::string SettingsBefore() const { return ReadFile("stty-before"); }
  std::string SettingsAfter() const { return ReadFile("stty-after"); }
  // The folder the program runs in, where the shell lines of the options may write.
  const std::string& WorkFolder() const { return directory_; }
  // A file the shell lines of the options wrote into the work folder; empty when there is none.
  std::string WorkFile(const std::string& name) const { return ReadFile(name); }
  // Saves a screenshot of the window as a PNG file, to look at.
  void SaveWindow(const testing_support::Screenshot& shot, const std::string& path) const;

 private:
  std::string ReadFile(const std::string& name) const;

  testing_support::XServer server_;
  std::string directory_;
  pid_t emulator_pid_ = -1;
  unsigned long window_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  int border_ = 0;  // pixels between the window's edge and the cells
  int cell_width_ = 1;
  int cell_height_ = 1;
};

// Reading the window, for the tests of what the program shows in it.
constexpr uint32_t kBlack = 0x000000;
// How many cell halves of the window are not black: the lights of a show.
int LitHalves(const EmulatorSession& session, const testing_support::Screenshot& shot);
// How many cells show a light in one half and black in the other: a picture at two pixels a cell.
int CellsWithOneHalfLit(const EmulatorSession& session, const testing_support::Screenshot& shot);
// Whether every cell of the 80x25 page at the top left is mostly `background`, but the cell of the cursor (0-based;
// the emulator draws it as it likes).
bool ShowsTextPage(const EmulatorSession& session, const testing_support::Screenshot& shot, uint32_t background,
                   int cursor_column, int cursor_row);
// The runs of lit halves down each column of cells, counted across the window: each light's block gives one a
// column it covers, two halves or more tall when the picture is shown larger than one pixel a half.
struct LightRuns {
  int runs = 0;
  int taller_than_a_half = 0;
  int leftmost_column = -1;  // the columns that the lights span, -1 without lights
  int rightmost_column = -1;
};
LightRuns MeasureLightRuns(const EmulatorSession& session, const testing_support::Screenshot& shot);
// Whether `colour` is one a VGA card puts out: each 8-bit level the expansion of a 6-bit DAC component.
bool IsDacColour(uint32_t colour);

// Where the welcome page leaves the cursor, after "Choose a mode; 1 through 5 now to begin.....".
constexpr int kMenuCursorColumn = 45;
constexpr int kMenuCursorRow = 14;
// Waits for the welcome page with its cells in `background`; the screenshot that showed it.
std::optional<testing_support::Screenshot> WaitForWelcomePage(const EmulatorSession& session, uint32_t background);
// Waits for a show with at least `lit_halves` lights, the text page gone; the screenshot that showed them.
std::optional<testing_support::Screenshot> WaitForLights(const EmulatorSession& session, int lit_halves);

}  // namespace terminal_testing
