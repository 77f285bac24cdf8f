// A private X server (Xvfb) for one test, the real program started on it,
// and the X tools the tests drive it with: xdotool for keys and xwd for
// screenshots (tests/support/x_server.h), the screen saver extension.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/screenshot.h"
#include "tests/support/x_server.h"

namespace window_e2e {

using testing_support::BoundingBoxOf;
using testing_support::Box;
using testing_support::CellBox;
using testing_support::CountInside;
using testing_support::Screenshot;

// What XSession::StartProgram starts, and how.
struct ProgramStart {
  std::string path = DAZZLE_BEADS_BINARY;
  std::vector<std::string> arguments;
  // Signals the program finds ignored at start, as under nohup or in the background of a script.
  std::vector<int> ignored_signals;
  // DISPLAY for the program when not this session's server.
  std::string display_name;
};

// How a program run ended.
struct ProgramEnd {
  bool exited = false;
  int exit_code = -1;
  int signal_number = 0;
  int64_t cpu_ns = -1;  // the CPU time the program used in all, every thread's
};

class XSession {
 public:
  // Starts Xvfb at width x height (1280x1024 unless told), depth_bits deep (24 unless told), on a display number it
  // picks itself.
  explicit XSession(int width = 1280, int height = 1024, int depth_bits = 24);
  // Starts Xorg with the dummy video driver, one screen with `desk`'s monitors side by side.
  explicit XSession(const testing_support::SideBySideMonitors& desk);
  // Stops the program (if still running) and the X server.
  ~XSession();

  bool ServerRunning() const { return server_.Running(); }
  const std::string& DisplayName() const { return server_.DisplayName(); }

  // Starts the real program, or the one `start` names, on this display.
  void StartProgram(const ProgramStart& start = {});
  // Waits for the program's window, focuses it and returns its id, or 0 after a timeout.
  unsigned long FindAndFocusWindow();
  // Types xdotool key names (e.g. "1", "alt+n", "b") into the focused window.
  void Key(const std::string& key_names);
  // Moves the pointer to (x, y) of the screen.
  void MovePointer(int x, int y) const;
  // Takes a screenshot of the root window; empty when it failed.
  Screenshot TakeScreenshot();
  // Takes screenshots until `condition` holds or `timeout_ms` passed; returns the last one that held.
  std::optional<Screenshot> WaitForScreen(const std::function<bool(const Screenshot&)>& condition,
                                          int timeout_ms = 8000);
  // Waits for the program to end, for at most timeout_ms.
  std::optional<ProgramEnd> WaitForProgramEnd(int timeout_ms = 10000);
  // Sends the window manager's close request (WM_DELETE_WINDOW) to `window`.
  void RequestClose(unsigned long window);
  // Destroys `window` as another client may (xdotool windowclose), without asking its program.
  void DestroyWindow(unsigned long window);
  // Resizes `window` as a window manager would.
  void Resize(unsigned long window, int width, int height);
  // Sends `signal_number` to the program.
  void SignalProgram(int signal_number);
  // Kills the X server under the running program.
  void KillServer();
  // The running program's process id, or -1 once it ended.
  pid_t ProgramPid() const { return program_pid_; }
  // What the program wrote to standard error.
  std::string ProgramErrorOutput() const;
  // What the program wrote to standard output.
  std::string ProgramStandardOutput() const;
  // Makes the server's screen saver start after `timeout_seconds` without input.
  void SetScreenSaverTimeout(int timeout_seconds);
  // Whether the server's screen saver is on now, as the MIT-SCREEN-SAVER extension reports it; empty when it cannot
  // tell. The milliseconds since the last input go to `idle_ms` when given.
  std::optional<bool> ScreenSaverRunning(unsigned long* idle_ms = nullptr);

 private:
  std::string ReadWorkFile(const std::string& name) const;
  void MakeWorkFolder();

  testing_support::XServer server_;
  pid_t program_pid_ = -1;
  std::string work_folder_;
};

// Checks `condition` until it holds or `timeout_ms` passed; returns whether it held.
bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 8000);

}  // namespace window_e2e
