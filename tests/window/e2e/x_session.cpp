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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace window_e2e {
namespace {

using Clock = std::chrono::steady_clock;

void PauseBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

uint32_t ReadBig32(const std::string& data, size_t at) {
  return (uint32_t{static_cast<uint8_t>(data[at])} << 24) | (uint32_t{static_cast<uint8_t>(data[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(data[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(data[at + 3])};
}

int ShiftOf(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// An XWD file (ZPixmap, 24 or 32 bits a pixel) as RGB pixels.
Screenshot ParseXwd(const std::string& data) {
  Screenshot shot;
  if (data.size() < 100) return shot;
  const uint32_t header_size = ReadBig32(data, 0);
  const uint32_t width = ReadBig32(data, 16);
  const uint32_t height = ReadBig32(data, 20);
  const uint32_t byte_order = ReadBig32(data, 28);
  const uint32_t bits_per_pixel = ReadBig32(data, 44);
  const uint32_t bytes_per_line = ReadBig32(data, 48);
  const uint32_t red_mask = ReadBig32(data, 56);
  const uint32_t green_mask = ReadBig32(data, 60);
  const uint32_t blue_mask = ReadBig32(data, 64);
  const uint32_t colour_count = ReadBig32(data, 76);
  const size_t image_start = header_size + size_t{colour_count} * 12;
  if ((bits_per_pixel != 32 && bits_per_pixel != 24) || data.size() < image_start + size_t{bytes_per_line} * height) {
    return shot;
  }
  const int bytes_per_pixel = static_cast<int>(bits_per_pixel / 8);
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.resize(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* line =
        reinterpret_cast<const unsigned char*>(data.data()) + image_start + size_t{y} * bytes_per_line;
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* bytes = line + size_t{x} * bytes_per_pixel;
      uint32_t value = 0;
      for (int place = 0; place < bytes_per_pixel; ++place) {
        const int shift = byte_order == 0 ? 8 * place : 8 * (bytes_per_pixel - 1 - place);
        value |= uint32_t{bytes[place]} << shift;
      }
      const uint32_t red = (value & red_mask) >> ShiftOf(red_mask);
      const uint32_t green = (value & green_mask) >> ShiftOf(green_mask);
      const uint32_t blue = (value & blue_mask) >> ShiftOf(blue_mask);
      shot.pixels[size_t{y} * width + x] = (red << 16) | (green << 8) | blue;
    }
  }
  return shot;
}

}  // namespace

XSession::XSession(int width, int height) {
  char folder[] = "/tmp/dazzle-window-e2e-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  work_folder_ = folder;
  int display_pipe[2];
  if (pipe(display_pipe) != 0) return;
  server_pid_ = fork();
  if (server_pid_ == 0) {
    // The server picks a free display number and writes it to the pipe.
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    close(display_pipe[0]);
    const std::string fd_text = std::to_string(display_pipe[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(display_pipe[1]);
  std::string number;
  char character;
  while (read(display_pipe[0], &character, 1) == 1 && character != '\n') number += character;
  close(display_pipe[0]);
  if (number.empty()) {
    if (server_pid_ > 0) {
      kill(server_pid_, SIGKILL);
      waitpid(server_pid_, nullptr, 0);
    }
    server_pid_ = -1;
    return;
  }
  display_name_ = ":" + number;
}

XSession::~XSession() {
  if (program_pid_ > 0) {
    kill(program_pid_, SIGKILL);
    waitpid(program_pid_, nullptr, 0);
  }
  if (server_pid_ > 0) {
    kill(server_pid_, SIGTERM);
    waitpid(server_pid_, nullptr, 0);
  }
  if (!work_folder_.empty()) {
    std::remove((work_folder_ + "/stdout").c_str());
    std::remove((work_folder_ + "/stderr").c_str());
    rmdir(work_folder_.c_str());
  }
}

void XSession::StartProgram() {
  program_pid_ = fork();
  if (program_pid_ == 0) {
    setenv("DISPLAY", display_name_.c_str(), 1);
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
    execl(DAZZLE_BEADS_BINARY, DAZZLE_BEADS_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
}

std::string XSession::RunTool(const std::string& command) const {
  const std::string full = "DISPLAY=" + display_name_ + " " + command + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(full.c_str(), "r")) {
    char buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
  }
  return output;
}

unsigned long XSession::FindAndFocusWindow() {
  const std::string found = RunTool("timeout 10 xdotool search --sync --onlyvisible --name 'Dazzle Beads'");
  const unsigned long window = std::strtoul(found.c_str(), nullptr, 10);
  if (window != 0) RunTool("timeout 10 xdotool windowfocus --sync " + std::to_string(window));
  return window;
}

void XSession::Key(const std::string& key_names) { RunTool("xdotool key " + key_names); }

Screenshot XSession::TakeScreenshot() { return ParseXwd(RunTool("xwd -root -silent")); }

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

std::optional<ProgramEnd> XSession::WaitForProgramEnd(int timeout_ms) {
  const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (program_pid_ > 0) {
    int status = 0;
    rusage usage{};
    if (wait4(program_pid_, &status, WNOHANG, &usage) == program_pid_) {
      program_pid_ = -1;
      ProgramEnd end;
      const long ticks_per_second = sysconf(_SC_CLK_TCK);
      const long cpu_us = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000L + usage.ru_utime.tv_usec +
                          usage.ru_stime.tv_usec;
      end.cpu_ticks = cpu_us * ticks_per_second / 1'000'000L;
      end.exited = WIFEXITED(status);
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
  ::Display* connection = XOpenDisplay(display_name_.c_str());
  if (connection == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(connection, window, False, NoEventMask, &event);
  XSync(connection, False);
  XCloseDisplay(connection);
}

void XSession::Resize(unsigned long window, int width, int height) {
  RunTool("xdotool windowsize --sync " + std::to_string(window) + " " + std::to_string(width) + " " +
          std::to_string(height));
}

void XSession::SignalProgram(int signal_number) {
  if (program_pid_ > 0) kill(program_pid_, signal_number);
}

void XSession::KillServer() {
  if (server_pid_ <= 0) return;
  kill(server_pid_, SIGKILL);
  waitpid(server_pid_, nullptr, 0);
  server_pid_ = -1;
}

std::string XSession::ProgramErrorOutput() const {
  std::ifstream file(work_folder_ + "/stderr");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void XSession::SetScreenSaverTimeout(int timeout_seconds) {
  ::Display* connection = XOpenDisplay(display_name_.c_str());
  if (connection == nullptr) return;
  XSetScreenSaver(connection, timeout_seconds, 0, PreferBlanking, AllowExposures);
  XSync(connection, False);
  XCloseDisplay(connection);
}

std::optional<bool> XSession::ScreenSaverRunning(unsigned long* idle_ms) {
  ::Display* connection = XOpenDisplay(display_name_.c_str());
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
  return condition();
}

Box BoundingBoxOf(const Screenshot& shot, uint32_t colour) {
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != colour) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return Box{left, top, right - left + 1, bottom - top + 1};
}

int CountInside(const Screenshot& shot, const Box& box, uint32_t colour) {
  int count = 0;
  for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, shot.height); ++y) {
    for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, shot.width); ++x) count += shot.At(x, y) == colour;
  }
  return count;
}

Box CellBox(const Box& picture, int column, int row) {
  const int left = picture.x + (column - 1) * picture.width / 80;
  const int right = picture.x + column * picture.width / 80;
  const int top = picture.y + (row - 1) * picture.height / 25;
  const int bottom = picture.y + row * picture.height / 25;
  return Box{left, top, right - left, bottom - top};
}

}  // namespace window_e2e
