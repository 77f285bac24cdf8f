// A private headless sway for one test, run as the unprivileged user, and the
// Wayland tools the tests drive it with: wtype for keys, grim for screenshots
// of one output, swaymsg for outputs and the window tree, swayidle to see
// whether the desktop may go idle.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_processes.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_user.h"

namespace wayland_e2e {

using testing_support::Box;
using testing_support::ProcessEnd;
using testing_support::Screenshot;
using testing_support::ScreenSize;

struct OutputInfo {
  std::string name;  // e.g. "HEADLESS-1"
  Box rect;          // in the desktop's layout
  bool active = false;
};

// One client window (a sway "view") as get_tree shows it.
struct WindowInfo {
  long id = 0;  // sway's container id, for `[con_id=N]` criteria
  int pid = 0;
  std::string app_id;
  std::string title;
  std::string output;  // the output the window lies on
  Box rect;
  bool fullscreen = false;
  bool inhibits_idle = false;  // sway lets no idle timeout fire while this window is shown
  bool focused = false;
  bool visible = false;
};

class SwaySession;

// Where a session's sway runs as a client of another: its outputs are windows on the host.
struct InsideHost {
  const SwaySession& host;
};

class SwaySession {
 public:
  // Starts sway headless with one output, HEADLESS-1, of `first_output` pixels; Running() tells whether it came up.
  explicit SwaySession(ScreenSize first_output = {1280, 1024});
  // Starts sway with the wayland backend inside `inside.host`, with one output, WL-1, a window on the host sized by
  // the host; its outputs can go away as well as come (RemoveOutput). The host must outlive the session.
  explicit SwaySession(InsideHost inside);
  // Ends the clients, the tools still running and sway, and removes the session's folder.
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  bool Running() const { return compositor_pid_ > 0 && !testing_support::ProcessEnded(compositor_pid_); }
  // What sway wrote to standard error, for failure messages.
  std::string CompositorLog() const;

  // Adds a headless output of `size` to the right of the others; returns its name, or "" when sway refused.
  std::string AddOutput(ScreenSize size);
  // Adds an output to a session inside a host, at the size the host gives its window; returns its name, or "".
  std::string AddOutputInsideHost();
  // Takes `output` away from a session inside a host, as an unplugged monitor; true once sway lists it no more.
  bool RemoveOutput(const std::string& output);
  // The outputs as get_outputs lists them.
  std::vector<OutputInfo> Outputs() const;
  // Every client window in the tree, floating ones included.
  std::vector<WindowInfo> Windows() const;
  // Waits until a window meets `condition`; returns it, or nullopt after `timeout_ms`.
  std::optional<WindowInfo> WaitForWindow(const std::function<bool(const WindowInfo&)>& condition,
                                          int timeout_ms = 10000) const;
  // Runs swaymsg with `arguments` (e.g. {"-t", "get_tree"}); returns its output, or "" when it failed.
  std::string SwayMessage(const std::vector<std::string>& arguments) const;
  // Gives the keyboard focus to the window with container id `window_id`.
  bool Focus(long window_id) const;
  // Types into the focused window with wtype, arguments as wtype takes them: {"a"}, {"-k", "Escape"},
  // {"-M", "alt", "n", "-m", "alt"}. Only a window that is mapped and focused receives the keys.
  bool Type(const std::vector<std::string>& wtype_arguments) const;

  // Takes a screenshot of `output` with grim; empty when it failed.
  Screenshot TakeScreenshot(const std::string& output) const;
  // Takes screenshots of `output` until `condition` holds or `timeout_ms` passed; returns the one that held.
  std::optional<Screenshot> WaitForScreen(const std::string& output,
                                          const std::function<bool(const Screenshot&)>& condition,
                                          int timeout_ms = 8000) const;

  // Starts a Wayland client as the session's user with only WAYLAND_DISPLAY and XDG_RUNTIME_DIR set, plus
  // `extra_environment` ("NAME=value"). A `program` path is copied where that user can run it first; a bare name
  // is looked up in PATH. Returns the client's process id, or -1.
  pid_t StartClient(const std::string& program, const std::vector<std::string>& arguments = {},
                    const std::vector<std::string>& extra_environment = {});
  // What the client wrote to standard output so far.
  std::string ClientOutput(pid_t client) const;
  // What the client wrote to standard error so far.
  std::string ClientErrorOutput(pid_t client) const;
  // Waits for the client to end, for at most `timeout_ms`.
  std::optional<ProcessEnd> WaitForClientEnd(pid_t client, int timeout_ms = 10000);

  // Starts swayidle, which reports the desktop idle after `idle_after_seconds` without input.
  bool WatchForIdle(int idle_after_seconds);
  // True while swayidle reports the desktop idle (no input for the timeout, no idle inhibitor shown).
  bool DesktopIdle() const;

  // Kills sway under its clients, as a compositor that crashed; the clients keep running.
  void KillCompositor();

  // Every process the session runs now: sway, its tools and the clients (for tests of the teardown).
  std::vector<pid_t> Processes() const;
  // The session's private folder (runtime directory, logs, copied programs); gone after the teardown.
  const std::string& Folder() const { return folder_; }

 private:
  void Start(ScreenSize first_output, const SwaySession* host);
  std::string AddedOutput(const std::vector<std::string>& before) const;
  // The path of the session's Wayland socket, for a compositor nested inside it.
  std::string WaylandSocketPath() const { return runtime_folder_ + "/" + wayland_display_; }
  testing_support::Launch UserLaunch(std::vector<std::string> arguments) const;
  std::vector<std::string> ClientEnvironment() const;
  pid_t StartKeyboardKeeper();
  void ReplaceKeyboardKeeper();
  std::string ReadClientFile(pid_t client, const char* suffix) const;

  testing_support::UserIdentity user_;
  const SwaySession* host_ = nullptr;
  std::string folder_;
  std::string runtime_folder_;
  std::string sway_socket_;
  std::string wayland_display_;
  pid_t compositor_pid_ = -1;
  pid_t keyboard_keeper_pid_ = -1;
  pid_t idle_watcher_pid_ = -1;
  std::map<pid_t, int> client_numbers_;
  std::vector<pid_t> groups_;  // every process group the session started, ended at teardown
};

}  // namespace wayland_e2e
