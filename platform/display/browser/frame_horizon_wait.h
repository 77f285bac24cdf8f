// The browser display's wait rule as a pure function of the clocks: the
// program's clock runs ahead of the page's up to the next frame's horizon.
// Plain C++, tested natively on a virtual clock.
#pragma once

#include <cstdint>

namespace platform {

// What a wait does next.
struct WaitStep {
  enum class Kind {
    kReturn,      // the deadline has come: the wait returns with the program's clock at `clock_ns`
    kShowChange,  // a blink or cursor phase the next frame shows begins at `clock_ns`: move the clock there, look again
    kSleep,       // present, then sleep until the frame whose horizon reaches `wake_ns` (-1: no time limit)
  };
  Kind kind;
  int64_t clock_ns = -1;
  int64_t wake_ns = -1;
};

// The next step of a wait for `deadline_ns` (-1: none) with the program's clock at `clock_ns`, the page's next frame
// standing for everything up to `horizon_ns`, and the text page's next change by itself at `change_ns` (-1: none).
WaitStep NextWaitStep(int64_t clock_ns, int64_t horizon_ns, int64_t deadline_ns, int64_t change_ns);

}  // namespace platform
