// Xvfb, the program, xdotool and xwd behind XSession. Every wait is a loop
// on a condition with a timeout, never a fixed sleep.
#include "tests/window/e2e/x_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace window_e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Spaces the polls of the wait loops so they leave the processor to the program and the server; a
// wait of 8000 ms makes at most about 400 checks.
void PauseBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

XSession::XSession(int width, int height, int depth_bits) : server_({{width, height}}, depth_bits) { MakeWorkFolder(); }

XSession::XSession(const testing_support::SideBySideMonitors& desk) : server_(desk) { MakeWorkFolder(); }

void XSession::MakeWorkFolder() {
  // mkdtemp writes the chosen name over the X's in place, so this must be a writable array. Each
  // session gets its own folder, which keeps the output of tests running side by side apart.
  char folder[] = "/tmp/dazzle-window-e2e-XXXXXX";
  if (mkdtemp(folder) != nullptr) work_folder_ = folder;
}

// A positive program_pid_ means the child has not been reaped yet. SIGKILL cannot be caught, so
// the blocking waitpid returns and leaves no zombie. The member server_ is destroyed after this
// body, so the program is gone before its server.
XSession::~XSession() {
  if (program_pid_ > 0) {
    kill(program_pid_, SIGKILL);
    waitpid(program_pid_, nullptr, 0);
  }
  if (!work_folder_.empty()) {
    std::remove((work_folder_ + "/stdout").c_str());
    std::remove((work_folder_ + "/stderr").c_str());
    rmdir(work_folder_.c_str());
  }
}

void XSession::MovePointer(int x, int y) const {
  server_.RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}

void XSession::StartProgram(const ProgramStart& start) {
  // execv wants writable pointers and a null at the end. They point into `start`, whose strings
  // the child has in its own copy of memory until execv replaces it.
  std::vector<char*> arguments{const_cast<char*>(start.path.c_str())};
  for (const std::string& argument : start.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  program_pid_ = fork();
  if (program_pid_ == 0) {
    // An ignored signal stays ignored across execv, while a handler would be reset. Setting it in
    // the child leaves the test runner's own signals alone.
    for (int signal_number : start.ignored_signals) signal(signal_number, SIG_IGN);
    setenv("DISPLAY", start.display_name.empty() ? server_.DisplayName().c_str() : start.display_name.c_str(), 1);
    // Keeps the window on the X server under test when the tests run inside a Wayland desktop.
    unsetenv("WAYLAND_DISPLAY");
    // Without a session bus SDL holds the screen saver off through the X server, where the test can see it; and
    // the program must not reach the desktop session of whoever runs the tests.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    const int out_fd = open((work_folder_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error_fd = open((work_folder_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(error_fd, STDERR_FILENO);
    setsid();  // no controlling terminal: the window is the only screen
    execv(arguments[0], arguments.data());
    // Reached only when execv failed. _exit skips the exit handlers and unflushed output copied
    // from the test runner; the test sees exit code 127.
    _exit(127);
  }
}

unsigned long XSession::FindAndFocusWindow() {
  const unsigned long window = server_.FindWindow("Dazzle Beads");
  if (window != 0) server_.Focus(window);
  return window;
}

void XSession::Key(const std::string& key_names) { server_.Key(key_names); }

Screenshot XSession::TakeScreenshot() { return server_.TakeScreenshot(); }

// The deadline is checked before each shot, so a timeout of 0 takes none and a shot begun in time
// may still succeed a little late. A failed screenshot, with width 0, never reaches `condition`.
std::optional<Screenshot> XSession::WaitForScreen(const std::function<bool(const Screenshot&)>& condition,
                                                  int timeout_ms) {
  const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < give_up) {
    Screenshot shot = TakeScreenshot();
    if (shot.width > 0 && condition(shot)) return shot;
    PauseBriefly();
  }
  return std::nullopt;
}

// Polls without blocking and looks at the clock only after asking, so a timeout of 0 still checks
// once. An end is reported once: later calls return empty at once.
std::optional<ProgramEnd> XSession::WaitForProgramEnd(int timeout_ms) {
  const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (program_pid_ > 0) {
    int status = 0;
    rusage usage{};
    if (wait4(program_pid_, &status, WNOHANG, &usage) == program_pid_) {
      // The system may give a reaped id to another process, so it is forgotten here, before
      // SignalProgram or the destructor could use it.
      program_pid_ = -1;
      ProgramEnd end;
      // User time of 1.25 s and system time of 0.5 s give 1 * 1'000'000 + 250'000 + 500'000 =
      // 1'750'000 us.
      const int64_t cpu_us = (int64_t{usage.ru_utime.tv_sec} + usage.ru_stime.tv_sec) * 1'000'000 +
                             usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
      end.cpu_ns = cpu_us * 1'000;
      end.exited = WIFEXITED(status);
      // Ended by SIGTERM, the program gives exited false, exit_code -1 and signal_number 15.
      end.exit_code = end.exited ? WEXITSTATUS(status) : -1;
      end.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      return end;
    }
    if (Clock::now() >= give_up) break;
    PauseBriefly();
  }
  return std::nullopt;
}

void XSession::RequestClose(unsigned long window) {
  ::Display* connection = XOpenDisplay(server_.DisplayName().c_str());
  if (connection == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected.
  XSendEvent(connection, window, False, NoEventMask, &event);
  XSync(connection, False);
  XCloseDisplay(connection);
}

void XSession::DestroyWindow(unsigned long window) {
  server_.RunTool({"xdotool", "windowclose", std::to_string(window)});
}

void XSession::Resize(unsigned long window, int width, int height) {
  server_.RunTool(
      {"xdotool", "windowsize", "--sync", std::to_string(window), std::to_string(width), std::to_string(height)});
}

void XSession::SignalProgram(int signal_number) {
  // The check matters after the end: kill with -1 would signal every process the tests may signal.
  if (program_pid_ > 0) kill(program_pid_, signal_number);
}

void XSession::KillServer() { server_.Kill(); }

// Reads the file afresh on each call, so a running program gives what it has written so far; a
// file that cannot be opened gives an empty string.
std::string XSession::ReadWorkFile(const std::string& name) const {
  std::ifstream file(work_folder_ + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string XSession::ProgramErrorOutput() const { return ReadWorkFile("stderr"); }

void XSession::SetScreenSaverTimeout(int timeout_seconds) {
  ::Display* connection = XOpenDisplay(server_.DisplayName().c_str());
  if (connection == nullptr) return;
  // The setting belongs to the server and outlasts this connection. The interval of 0 turns off
  // the periodic change of the saver's pattern.
  XSetScreenSaver(connection, timeout_seconds, 0, PreferBlanking, AllowExposures);
  XSync(connection, False);
  XCloseDisplay(connection);
}

// Empty is kept apart from false so that a failed query cannot pass for a saver that is off.
// `idle_ms` is written only when the query succeeds.
std::optional<bool> XSession::ScreenSaverRunning(unsigned long* idle_ms) {
  ::Display* connection = XOpenDisplay(server_.DisplayName().c_str());
  if (connection == nullptr) return std::nullopt;
  std::optional<bool> on;
  int event_base = 0;
  int error_base = 0;
  if (XScreenSaverQueryExtension(connection, &event_base, &error_base)) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info != nullptr && XScreenSaverQueryInfo(connection, DefaultRootWindow(connection), info)) {
      on = info->state == ScreenSaverOn;
      if (idle_ms != nullptr) *idle_ms = info->idle;
    }
    XFree(info);
  }
  XCloseDisplay(connection);
  return on;
}

bool WaitFor(const std::function<bool()>& condition, int timeout_ms) {
  const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < give_up) {
    if (condition()) return true;
    PauseBriefly();
  }
  // One last check after the deadline catches a condition that came true during the final pause,
  // and makes a timeout of 0 check once.
  return condition();
}

std::string XSession::ProgramStandardOutput() const { return ReadWorkFile("stdout"); }

}  // namespace window_e2e
