// How long dazzle-beads-saver runs on after xscreensaver is told to unblank:
// xscreensaver 6 on Xvfb as the unprivileged user (the e2e-saver harness)
// runs the saver, then -deactivate, five times; the time from the command to
// the saver's end by its process id, the slowest and the median.
// Usage: bench-saver-deactivate SAVER-PROGRAM
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/saver/saver_session.h"
#include "tests/support/child_processes.h"

int main(int argument_count, char** arguments) {
  if (argument_count != 2) {
    std::fprintf(stderr, "usage: bench-saver-deactivate SAVER-PROGRAM\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  constexpr int kRuns = 5;
  saver_e2e::SaverSession session(arguments[1], {"--root"});
  if (!session.Running()) {
    std::fprintf(stderr, "xscreensaver did not start:\n%s", session.DaemonLog().c_str());
    return 1;
  }
  std::vector<double> gone_after_ms;
  for (int run = 0; run < kRuns; ++run) {
    if (!session.Activate()) return 1;
    const std::vector<pid_t> savers = session.WaitForSavers(1);
    if (savers.size() != 1) {
      std::fprintf(stderr, "no saver ran:\n%s", session.DaemonLog().c_str());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // drawing by now
    const Clock::time_point told = Clock::now();
    if (!session.Deactivate()) return 1;
    while (!testing_support::ProcessEnded(savers[0])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    gone_after_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - told).count());
  }
  std::sort(gone_after_ms.begin(), gone_after_ms.end());
  std::printf(
      "xscreensaver-command -deactivate to the saver's end, %d runs: median %.1f ms, slowest %.1f ms (target <= "
      "1000)\n",
      kRuns, gone_after_ms[kRuns / 2], gone_after_ms.back());
  std::printf("figure saver-gone-after-deactivate-ms %.1f\n", gone_after_ms.back());
}
