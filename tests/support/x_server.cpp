// Xvfb or Xorg started with -displayfd: the server picks a free display
// number and writes it to a pipe once it accepts connections, so tests running
// side by side never collide and never wait on a fixed sleep. Xorg's dummy
// driver (0.4) offers 16 outputs, of which DUMMY0 alone is connected: each
// further monitor is an output given a mode and placed right of the one before.
#include "tests/support/x_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/child_processes.h"
#include "tests/support/screenshot_files.h"
#include "tests/support/test_user.h"

namespace testing_support {

namespace {

constexpr char kSearchPath[] = "PATH=/usr/local/bin:/usr/bin:/bin";
constexpr char kDisplayFdPlaceholder[] = "{display-fd}";

// A dummy card with room for every monitor, a monitor that takes every mode, and a screen large enough to hold them
// side by side.
std::string DummyConfiguration() {
  return "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n  VideoRam 256000\nEndSection\n"
         "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0 - 1000.0\n  VertRefresh 5.0 - 200.0\n"
         "EndSection\n"
         "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n  Monitor \"monitor\"\n"
         "  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Virtual 4096 2048\n  EndSubSection\n"
         "EndSection\n";
}

}  // namespace

XServer::XServer(const std::vector<ScreenSize>& screens, int depth_bits) {
  Launch launch;
  // Without -noreset the server resets whenever its last client leaves, and a client that connects meanwhile
  // is refused: a tool that polls the server while another program starts would make that program fail.
  launch.arguments = {"Xvfb", "-displayfd", kDisplayFdPlaceholder, "-nolisten", "tcp", "-noreset"};
  for (size_t screen = 0; screen < screens.size(); ++screen) {
    launch.arguments.insert(launch.arguments.end(),
                            {"-screen", std::to_string(screen),
                             std::to_string(screens[screen].width) + "x" + std::to_string(screens[screen].height) +
                                 "x" + std::to_string(depth_bits)});
  }
  StartServer(launch, kDisplayFdPlaceholder);
}

XServer::XServer(const SideBySideMonitors& desk) {
  char folder[] = "/tmp/dazzle-xorg-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  folder_ = folder;
  const std::string configuration = folder_ + "/xorg.conf";
  if (!WriteTextFile(configuration, DummyConfiguration())) return;
  Launch launch;
  launch.arguments = {"Xorg",        "-displayfd", kDisplayFdPlaceholder, "-config",
                      configuration, "-logfile",   folder_ + "/xorg.log", "-nolisten",
                      "tcp",         "-noreset",   "-novtswitch",         "-sharevts"};
  StartServer(launch, kDisplayFdPlaceholder);
  if (!Running()) return;
  for (size_t monitor = 0; monitor < desk.monitors.size(); ++monitor) {
    const std::string output = "DUMMY" + std::to_string(monitor);
    const std::string mode =
        std::to_string(desk.monitors[monitor].width) + "x" + std::to_string(desk.monitors[monitor].height);
    std::vector<std::string> placing = {"--output", output, "--mode", mode};
    if (monitor > 0) placing.insert(placing.end(), {"--right-of", "DUMMY" + std::to_string(monitor - 1)});
    if ((monitor > 0 && !Xrandr({"--addmode", output, mode})) || !Xrandr(placing)) {
      Kill();
      return;
    }
  }
  // The outputs' state as clients read it without probing (RandR's "current" resources, which SDL reads) is brought
  // up to the new monitors only by a probe, which a real card's monitors get at the server's start.
  if (!Xrandr({"--query"})) Kill();
}

void XServer::StartServer(Launch launch, const std::string& fd_placeholder) {
  int display_pipe[2];
  if (pipe(display_pipe) != 0) return;
  for (std::string& argument : launch.arguments) {
    if (argument == fd_placeholder) argument = std::to_string(display_pipe[1]);
  }
  launch.environment = {kSearchPath};
  launch.inherited_fd = display_pipe[1];
  pid_ = StartProcess(launch);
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

bool XServer::Xrandr(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"xrandr"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ToolResult result = RunTool(command);
  return result.ended && result.exit_code == 0;
}

XServer::~XServer() {
  if (pid_ > 0) EndProcessGroup(pid_);
  RemoveFolder(folder_);
}

Screenshot XServer::TakeScreenshot(int screen) const {
  if (pid_ <= 0) return {};
  Launch launch;
  launch.arguments = {"xwd", "-root", "-silent"};
  launch.environment = {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + display_name_ + "." + std::to_string(screen)};
  return ScreenshotFromXwd(testing_support::RunTool(launch).output);
}

std::optional<Screenshot> XServer::WaitForScreen(int screen, const std::function<bool(const Screenshot&)>& condition,
                                                 int timeout_ms) const {
  std::optional<Screenshot> held;
  WaitFor(
      [&] {
        Screenshot shot = TakeScreenshot(screen);
        if (shot.width == 0 || !condition(shot)) return false;
        held = std::move(shot);
        return true;
      },
      timeout_ms);
  return held;
}

ToolResult XServer::RunTool(const std::vector<std::string>& arguments, int time_limit_ms) const {
  if (pid_ <= 0) return {};
  Launch launch;
  launch.arguments = arguments;
  launch.environment = {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + display_name_ + ".0"};
  return testing_support::RunTool(launch, time_limit_ms);
}

unsigned long XServer::FindWindow(const std::string& name_pattern, int timeout_ms) const {
  unsigned long window = 0;
  WaitFor(
      [&] {
        const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", name_pattern});
        window = std::strtoul(found.output.c_str(), nullptr, 10);
        return window != 0;
      },
      timeout_ms);
  return window;
}

void XServer::Focus(unsigned long window) const {
  RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)});
}

void XServer::Key(const std::string& key_names) const {
  std::vector<std::string> arguments = {"xdotool", "key"};
  std::istringstream names(key_names);
  std::string name;
  while (names >> name) arguments.push_back(name);
  RunTool(arguments);
}

Box XServer::WindowBox(unsigned long window) const {
  // --shell prints WINDOW=, X=, Y=, WIDTH=, HEIGHT= and SCREEN= lines.
  std::istringstream lines(RunTool({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)}).output);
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

void XServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace testing_support
