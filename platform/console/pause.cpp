// The millisecond pause: waits against an absolute deadline taken at the
// call, so that early wake-ups never shorten it; the display keeps the screen
// up to date and collects keys meanwhile.
#include "platform/console/console.h"
#include "platform/machine.h"

void PauseMs(uint16_t milliseconds) {
  if (milliseconds == 0) return;
  platform::Machine& machine = platform::CurrentMachine();
  platform::Display& display = machine.display;
  const int64_t deadline_ns = display.NowNs() + int64_t{milliseconds} * 1'000'000;
  do {
    platform::HonourEndRequest(display.WaitUntil(machine.video, deadline_ns, machine.keyboard.queue));
    platform::CollectInterruptKeys(machine);
  } while (display.NowNs() < deadline_ns);
}
