// Pacing of the show in real time: each mode runs on the memory display with
// real sleeps on the frame clock, and the measured mean step is set against the mean of the
// pauses the show asked for in those steps.
// Usage: bench-pace [seconds per mode] (default 20)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/memory/memory_display.h"
#include "platform/machine.h"
#include "show/show_program.h"

namespace {

constexpr int64_t kNsPerMs = 1'000'000;

// Notes on its own clock when the show's graphics screen was opened.
class PacedDisplay : public platform::MemoryDisplay {
 public:
  using MemoryDisplay::MemoryDisplay;
  platform::GraphicsOffer OpenGraphicsScreen(int width, int height) override {
    show_start_ns = NowNs();
    return MemoryDisplay::OpenGraphicsScreen(width, height);
  }
  int64_t show_start_ns = 0;
};

struct PaceFigures {
  uint64_t steps = 0;
  int64_t show_ns = 0;             // from the open to the last step's look at the keyboard
  int64_t requested_pause_ms = 0;  // every pause asked for, whole milliseconds
  uint64_t pauses = 0;
  int exit_code = -1;
};

// The child's display and the pipe its figures go back through.
PacedDisplay* child_display = nullptr;
int child_figures_fd = -1;

void SendFiguresAndExit(int exit_code) {
  PaceFigures figures;
  figures.steps = child_display->PollCount();
  figures.show_ns = child_display->LatestPollNs() - child_display->show_start_ns;
  // Each pause is logged as its deadline less the moment the wait began, a
  // little under the whole milliseconds asked for.
  for (int64_t length_ns : child_display->PauseLengthsNs()) {
    figures.requested_pause_ms += (length_ns + kNsPerMs - 1) / kNsPerMs;
  }
  figures.pauses = child_display->PauseLengthsNs().size();
  figures.exit_code = exit_code;
  [[maybe_unused]] const ssize_t written = write(child_figures_fd, &figures, sizeof figures);
  _exit(0);
}

[[noreturn]] void RunModeInChild(char menu_key, int64_t duration_ns, int figures_fd) {
  platform::ScriptedKey mode_key;
  mode_key.key = platform::CharacterKey(static_cast<uint8_t>(menu_key));
  platform::ScriptedKey quit_key;
  quit_key.key = platform::CharacterKey('q');
  quit_key.not_before_ns = duration_ns;
  static PacedDisplay display({mode_key, quit_key}, platform::MemoryDisplayOptions{true, 10'000'000});
  static platform::Machine machine(display);
  child_display = &display;
  child_figures_fd = figures_fd;
  platform::StartPlatform(machine);
  platform::SetProcessEnd(SendFiguresAndExit);
  RunShowProgram();
}

bool MeasureMode(char menu_key, int64_t duration_ns, PaceFigures& figures) {
  int figures_pipe[2];
  if (pipe(figures_pipe) != 0) return false;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(figures_pipe[0]);
    RunModeInChild(menu_key, duration_ns, figures_pipe[1]);
  }
  close(figures_pipe[1]);
  const ssize_t got = read(figures_pipe[0], &figures, sizeof figures);
  close(figures_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got == static_cast<ssize_t>(sizeof figures) && figures.exit_code == 0 && figures.steps > 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 20.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: bench-pace [seconds per mode]\n");
    return 2;
  }
  const int64_t duration_ns = static_cast<int64_t>(seconds * 1e9);
  const struct {
    char menu_key;
    const char* name;
  } modes[] = {{'1', "320x200"}, {'2', "640x480"}, {'3', "800x600"}, {'4', "1024x768"}};

  std::printf("memory display, real clock, %.1f s a mode\n", seconds);
  std::printf("%-9s %7s %8s %16s %18s %8s\n", "mode", "steps", "pauses", "mean step (ms)", "mean pauses (ms)", "ratio");
  double worst_ratio = 0;
  std::string figure_lines;  // for bench/run-all.sh, printed after the table
  for (const auto& mode : modes) {
    PaceFigures figures;
    if (!MeasureMode(mode.menu_key, duration_ns, figures)) {
      std::printf("%-9s run failed\n", mode.name);
      return 1;
    }
    const double mean_step_ms = static_cast<double>(figures.show_ns) / kNsPerMs / static_cast<double>(figures.steps);
    const double mean_pauses_ms = static_cast<double>(figures.requested_pause_ms) / static_cast<double>(figures.steps);
    const double ratio = mean_step_ms / mean_pauses_ms;
    if (ratio > worst_ratio) worst_ratio = ratio;
    std::printf("%-9s %7llu %8llu %16.4f %18.4f %8.4f\n", mode.name, static_cast<unsigned long long>(figures.steps),
                static_cast<unsigned long long>(figures.pauses), mean_step_ms, mean_pauses_ms, ratio);
    std::fflush(stdout);
    char figure_line[64];
    std::snprintf(figure_line, sizeof figure_line, "figure pace-ratio-%s %.4f\n", mode.name, ratio);
    figure_lines += figure_line;
  }
  std::printf("worst ratio %.4f\n", worst_ratio);
  std::fputs(figure_lines.c_str(), stdout);
  return 0;
}
