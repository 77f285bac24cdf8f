// The frame horizon wait rule. A deadline or a phase change that the next
// frame stands for needs no sleep: the frame shows the state after it anyway.
#include "platform/display/browser/frame_horizon_wait.h"

#include <algorithm>

namespace platform {

WaitStep NextWaitStep(int64_t clock_ns, int64_t horizon_ns, int64_t deadline_ns, int64_t change_ns) {
  if (deadline_ns >= 0 && deadline_ns <= horizon_ns) {
    return {WaitStep::Kind::kReturn, std::max(clock_ns, deadline_ns), -1};
  }
  if (change_ns >= 0 && change_ns <= horizon_ns) return {WaitStep::Kind::kShowChange, change_ns, -1};
  int64_t wake_ns = deadline_ns;
  if (change_ns >= 0) wake_ns = wake_ns < 0 ? change_ns : std::min(wake_ns, change_ns);
  return {WaitStep::Kind::kSleep, clock_ns, wake_ns};
}

}  // namespace platform
