// Xvfb started on a display number of its own choice, the X tools run
// against it, and XWD screenshots decoded. Every wait is a loop on a
// condition with a timeout, never a fixed sleep.
#include "tests/support/x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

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

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char character : text) {
    if (character == '\'') {
      quoted += "'\\''";
    } else {
      quoted += character;
    }
  }
  return quoted + "'";
}

}  // namespace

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

XServer::XServer(const std::string& screen) {
  int display_pipe[2];
  if (pipe(display_pipe) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The server picks a free display number and writes it to the pipe.
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    close(display_pipe[0]);
    const std::string fd_text = std::to_string(display_pipe[1]);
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
    Kill();
    return;
  }
  display_name_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

void XServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string XServer::RunTool(const std::string& command) const {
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

unsigned long XServer::FindWindow(const std::string& name_pattern) const {
  const std::string found = RunTool("timeout 10 xdotool search --sync --onlyvisible --name " + Quoted(name_pattern));
  return std::strtoul(found.c_str(), nullptr, 10);
}

void XServer::Focus(unsigned long window) const {
  RunTool("timeout 10 xdotool windowfocus --sync " + std::to_string(window));
}

void XServer::Key(const std::string& key_names) const { RunTool("xdotool key " + key_names); }

Box XServer::WindowBox(unsigned long window) const {
  // --shell prints WINDOW=, X=, Y=, WIDTH=, HEIGHT= and SCREEN= lines.
  std::istringstream lines(RunTool("xdotool getwindowgeometry --shell " + std::to_string(window)));
  Box box;
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") box.x = value;
    if (key == "Y") box.y = value;
    if (key == "WIDTH") box.width = value;
    if (key == "HEIGHT") box.height = value;
  }
  return box;
}

Screenshot XServer::TakeScreenshot() const { return ParseXwd(RunTool("xwd -root -silent")); }

std::optional<Screenshot> XServer::WaitForScreen(const std::function<bool(const Screenshot&)>& condition,
                                                 int timeout_ms) const {
  const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < give_up) {
    Screenshot shot = TakeScreenshot();
    if (shot.width > 0 && condition(shot)) return shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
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

bool SaveAsPng(const Screenshot& shot, const std::string& path) {
  if (shot.width <= 0) return false;
  const std::string command = "convert ppm:- png:" + Quoted(path) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) return false;
  std::fprintf(pipe, "P6\n%d %d\n255\n", shot.width, shot.height);
  for (const uint32_t pixel : shot.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                  static_cast<unsigned char>(pixel)};
    std::fwrite(rgb, 1, 3, pipe);
  }
  return pclose(pipe) == 0;
}

}  // namespace testing_support
