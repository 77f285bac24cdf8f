// Keyboard reads: keys come from the display into a queue in the order they
// were typed; a key without a character is read as 0 and then its scan code.
#include "platform/console/console.h"
#include "platform/machine.h"

namespace {

void GatherKeys(platform::Machine& machine, bool wait) {
  platform::KeyQueue& queue = machine.keyboard.queue;
  platform::CollectInterruptKeys(machine);
  while (wait && queue.empty()) {
    platform::HonourEndRequest(machine.display.WaitForKey(machine.video, queue));
    platform::CollectInterruptKeys(machine);
  }
  if (!wait) {
    platform::HonourEndRequest(machine.display.PollKeys(machine.video, queue));
    platform::CollectInterruptKeys(machine);
  }
}

}  // namespace

char ReadKeyChar() {
  platform::Machine& machine = platform::CurrentMachine();
  platform::KeyboardState& keyboard = machine.keyboard;
  if (keyboard.scan_code_pending) {
    keyboard.scan_code_pending = false;
    return static_cast<char>(keyboard.pending_scan_code);
  }
  GatherKeys(machine, true);
  const platform::PcKey key = keyboard.queue.front();
  keyboard.queue.pop_front();
  if (key.character == 0) {
    keyboard.scan_code_pending = true;
    keyboard.pending_scan_code = key.scan_code;
  }
  return static_cast<char>(key.character);
}

bool KeyWaiting() {
  platform::Machine& machine = platform::CurrentMachine();
  if (machine.keyboard.scan_code_pending) return true;
  GatherKeys(machine, false);
  return !machine.keyboard.queue.empty();
}
