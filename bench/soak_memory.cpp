// Soak on the memory display: many show steps in virtual time through
// repeated N, B and mode changes, sampling resident memory as it goes, to
// show that nothing grows with the length of a run.
// Usage: bench-soak-memory [steps] (default 10^7)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/resident_memory.h"
#include "platform/display/memory/memory_display.h"
#include "platform/machine.h"
#include "show/show_program.h"

namespace {

// Samples resident memory every so many polls of the keyboard (show steps).
class SamplingDisplay : public platform::MemoryDisplay {
 public:
  SamplingDisplay(std::vector<platform::ScriptedKey> script, uint64_t sample_every_polls, uint64_t warm_up_polls)
      : MemoryDisplay(std::move(script), platform::MemoryDisplayOptions{false, 1000}),
        sample_every_polls_(sample_every_polls),
        warm_up_polls_(warm_up_polls) {}
  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override {
    platform::EndRequest request = MemoryDisplay::PollKeys(video, keys);
    if (PollCount() % sample_every_polls_ == 0) {
      const int64_t rss_kib = bench::ProcStatusKib("VmRSS");
      // Each mode's picture takes its own memory, so the baseline is taken
      // once every mode has been shown.
      if (first_rss_kib_ < 0 && PollCount() >= warm_up_polls_) first_rss_kib_ = rss_kib;
      last_rss_kib_ = rss_kib;
      std::printf("step %12llu  rss %6lld KiB\n", static_cast<unsigned long long>(PollCount()),
                  static_cast<long long>(rss_kib));
    }
    return request;
  }
  int64_t first_rss_kib_ = -1;
  int64_t last_rss_kib_ = -1;

 private:
  uint64_t sample_every_polls_;
  uint64_t warm_up_polls_;
};

SamplingDisplay* soak_display = nullptr;

void ReportAndExit(int exit_code) {
  const double growth = 100.0 * (soak_display->last_rss_kib_ - soak_display->first_rss_kib_) /
                        static_cast<double>(soak_display->first_rss_kib_);
  std::fprintf(stderr,
               "soak-memory: %llu steps, rss after every mode was shown %lld KiB, at the end %lld KiB, "
               "growth %.2f%% (exit %d)\n",
               static_cast<unsigned long long>(soak_display->PollCount()),
               static_cast<long long>(soak_display->first_rss_kib_),
               static_cast<long long>(soak_display->last_rss_kib_), growth, exit_code);
  std::fprintf(stderr, "figure soak-memory-rss-growth-percent %.2f\n", growth);
  std::fflush(stderr);
  std::_Exit(exit_code);
}

platform::ScriptedKey KeyAtStep(char character, uint64_t step) {
  platform::ScriptedKey key;
  key.key = platform::CharacterKey(static_cast<uint8_t>(character));
  key.not_before_poll = step;
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t steps = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000ULL;
  const uint64_t cycle = steps / 10 > 0 ? steps / 10 : 1;
  // Start in 1024x768; each tenth of the run: N halfway, then B and the next
  // mode, so the first five tenths show every mode.
  std::vector<platform::ScriptedKey> script = {KeyAtStep('4', 0)};
  const char modes[] = {'1', '2', '3', '4'};
  for (uint64_t tenth = 1; tenth < 10; ++tenth) {
    script.push_back(KeyAtStep('n', tenth * cycle - cycle / 2));
    script.push_back(KeyAtStep('b', tenth * cycle));
    script.push_back(KeyAtStep(modes[tenth % 4], tenth * cycle));
  }
  script.push_back(KeyAtStep('q', steps));

  static SamplingDisplay display(script, cycle / 4 > 0 ? cycle / 4 : 1, 5 * cycle);
  soak_display = &display;
  static platform::Machine machine(display);
  platform::StartPlatform(machine);
  platform::SetProcessEnd(ReportAndExit);
  RunShowProgram();
}
