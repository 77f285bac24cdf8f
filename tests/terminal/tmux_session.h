// The real program in a tmux pane of its own: a private tmux server, a
// fixed pane size, a wrapper that records the exit code and the terminal
// settings before and after, and read-back of the screen with its colours.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/display/terminal/ansi_output.h"

namespace terminal_testing {

// Runs a shell command and returns what it wrote to standard output.
std::string RunCommand(const std::string& command);

struct PaneOptions {
  int columns = 100;
  int rows = 30;
  std::string term = "xterm-256color";
  bool true_colour = true;
  std::string locale = "C.UTF-8";
  std::string before_program;  // shell commands run just before the program, e.g. "trap '' HUP"
  std::string program;         // the program to run; empty for dazzle-beads
  std::string arguments;       // the program's arguments, already quoted for the shell
  std::string after_program;   // shell commands run once the program ended and the settings were read
};

// One cell of the pane as capture-pane reports it.
struct PaneCell {
  std::string glyph = " ";
  // Kind kAnsi with index 255 (DefaultColour()): the terminal's default.
  platform::TerminalColour foreground{platform::TerminalColour::Kind::kAnsi, 255, 0, 0, 0};
  platform::TerminalColour background{platform::TerminalColour::Kind::kAnsi, 255, 0, 0, 0};
  bool blink = false;
  bool captured = true;  // false: tmux left the cell out (never written, or erased), shown here in default colours
};

struct PaneCapture {
  std::vector<std::vector<PaneCell>> rows;
  // The glyphs of a row, 0-based.
  std::string RowText(int row) const;
  const PaneCell& At(int column, int row) const { return rows.at(row).at(column); }
};

struct PaneState {
  int cursor_x = -1;
  int cursor_y = -1;
  bool cursor_visible = false;
  bool alternate_screen = false;
};

// The terminal's default colour as captured cells report it.
platform::TerminalColour DefaultColour();
platform::TerminalColour RgbColour(int red, int green, int blue);
platform::TerminalColour AnsiColour(int number);

class TmuxSession {
 public:
  // Starts a private tmux server with the program in its only pane.
  explicit TmuxSession(const PaneOptions& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs tmux on this session's server with `arguments` (already quoted for the shell); returns its output.
  std::string Tmux(const std::string& arguments) const;
  PaneCapture Capture() const;
  PaneState State() const;
  // Sends one key by its tmux name (e.g. "Escape", "C-c", "M-n", "5") in a call of its own.
  void SendKey(const std::string& key_name) const;
  void Resize(int columns, int rows) const;
  void KillSession() const;

  // Checks `condition` every few milliseconds until it holds or `timeout_ms` passed; true when it held.
  static bool WaitFor(const std::function<bool()>& condition, int timeout_ms);
  // Waits for the program to end; true with `exit_code` set when it did within `timeout_ms`.
  bool WaitForExit(int timeout_ms, int& exit_code) const;
  // The program's process id once it runs (-1 if it never started).
  int ProgramPid() const;
  // The terminal settings (stty -g) before the program started and after it ended.
  std::string SettingsBefore() const;
  std::string SettingsAfter() const;
  // What the program wrote to its standard output.
  std::string StandardOutput() const;

 private:
  std::string ReadFile(const std::string& name) const;

  std::string socket_name_;
  std::string directory_;
  std::string program_name_;  // as /proc names the running program
};

// True while a process with that id exists and has not ended.
bool ProcessAlive(int pid);
// The process's state letter from /proc (R, S, T, Z ...), or '?' when it is gone.
char ProcessState(int pid);

}  // namespace terminal_testing
