// Show steps per second: the 1024x768 show on the memory display in virtual
// time, beside a bare loop of the same nine draws a step makes, with the
// resident memory at the start of the show and at its end.
// Usage: bench-steps [steps] (default 10^7)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/resident_memory.h"
#include "platform/display/memory/memory_display.h"
#include "platform/machine.h"
#include "show/program_variables.h"
#include "show/show_program.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes the resident memory at the end of the show's first and last steps.
class MeasuredDisplay : public platform::MemoryDisplay {
 public:
  MeasuredDisplay(std::vector<platform::ScriptedKey> script, uint64_t last_step)
      : MemoryDisplay(std::move(script), platform::MemoryDisplayOptions{false, 1000}), last_step_(last_step) {}
  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override {
    if (PollCount() == 0) rss_at_first_step_kib = bench::ProcStatusKib("VmRSS");
    if (PollCount() + 1 == last_step_) {
      rss_at_last_step_kib = bench::ProcStatusKib("VmRSS");
      peak_at_last_step_kib = bench::ProcStatusKib("VmHWM");
    }
    return MemoryDisplay::PollKeys(video, keys);
  }
  int64_t rss_at_first_step_kib = -1;
  int64_t rss_at_last_step_kib = -1;
  int64_t peak_at_last_step_kib = -1;

 private:
  uint64_t last_step_;
};

// What the process end reports; the program end has closed stdout by then.
struct Run {
  MeasuredDisplay* display = nullptr;
  int report_fd = -1;
  Clock::time_point show_start;
  double bare_steps_per_second = 0;
};
Run run;

void ReportAndExit(int exit_code) {
  const double seconds = std::chrono::duration<double>(Clock::now() - run.show_start).count();
  const uint64_t steps = run.display->PollCount();
  const double steps_per_second = static_cast<double>(steps) / seconds;
  dprintf(run.report_fd, "show 1024x768, memory display, virtual time: %llu steps in %.3f s\n",
          static_cast<unsigned long long>(steps), seconds);
  dprintf(run.report_fd, "show:      %.0f steps/s\n", steps_per_second);
  dprintf(run.report_fd, "bare loop: %.0f steps/s (nine RandomBelow draws a step, nothing else)\n",
          run.bare_steps_per_second);
  dprintf(run.report_fd, "ratio show / bare loop: %.3f\n", steps_per_second / run.bare_steps_per_second);
  dprintf(run.report_fd,
          "resident memory: VmRSS at the first step %lld KiB, at the last step %lld KiB, VmHWM then %lld KiB\n",
          static_cast<long long>(run.display->rss_at_first_step_kib),
          static_cast<long long>(run.display->rss_at_last_step_kib),
          static_cast<long long>(run.display->peak_at_last_step_kib));
  dprintf(run.report_fd, "program exit code %d\n", exit_code);
  // For bench/run-all.sh, which gathers every bench's figures into one table.
  dprintf(run.report_fd, "figure steps-per-second %.0f\n", steps_per_second);
  dprintf(run.report_fd, "figure rss-at-last-step-kib %lld\n",
          static_cast<long long>(run.display->rss_at_last_step_kib));
  _exit(exit_code == 0 ? 0 : 1);
}

// The nine draws of a 1024x768 step with nothing drawn or waited for.
double BareLoopStepsPerSecond(uint64_t steps) {
  uint32_t sink = 0;
  const Clock::time_point start = Clock::now();
  for (uint64_t step = 0; step < steps; ++step) {
    sink += RandomBelow(1024);
    sink += RandomBelow(768);
    sink += RandomBelow(256);
    sink += RandomBelow(13);
    sink += RandomBelow(256);
    sink += RandomBelow(64);
    sink += RandomBelow(64);
    sink += RandomBelow(64);
    sink += RandomBelow(13);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  asm volatile("" : : "r"(sink));  // keeps the draws from being optimised away
  return static_cast<double>(steps) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t steps = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000ULL;
  if (steps == 0) {
    std::fprintf(stderr, "usage: bench-steps [steps]\n");
    return 2;
  }
  // The quit key is typed at the end of step `steps`, which is then the last.
  platform::ScriptedKey mode_key;
  mode_key.key = platform::CharacterKey('4');
  platform::ScriptedKey quit_key;
  quit_key.key = platform::CharacterKey('q');
  quit_key.not_before_poll = steps;
  static MeasuredDisplay display({mode_key, quit_key}, steps);
  static platform::Machine machine(display);
  platform::StartPlatform(machine);
  platform::SetProcessEnd(ReportAndExit);
  run.display = &display;
  run.report_fd = dup(STDOUT_FILENO);

  run.bare_steps_per_second = BareLoopStepsPerSecond(steps);
  RandomState = 0;  // the show starts its sequence afresh
  run.show_start = Clock::now();
  RunShowProgram();
}
