// Start-up of the platform and access to the one machine it runs.
#include "platform/machine.h"

#include <cassert>

namespace platform {
namespace {
// The hardware of this program: set once at start, like the PC it stands for.
Machine* started_machine = nullptr;

void StartConsole(Machine& machine) {
  VideoState& video = machine.video;
  const TextCell& under_cursor = video.CellAt(video.cursor_column, video.cursor_row);
  machine.console.attribute = under_cursor.attribute & 0x7F;
  machine.console.io_result = 0;
}

void StartGraphicsLayer(Machine& machine) {
  machine.graphics = GraphicsState{};
}
}  // namespace

void StartPlatform(Machine& machine) {
  started_machine = &machine;
  machine.runtime.stack_top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  StartConsole(machine);
  machine.runtime.system_error_handling_installed = false;
  StartGraphicsLayer(machine);
}

Machine& CurrentMachine() {
  assert(started_machine != nullptr && "StartPlatform must run first");
  return *started_machine;
}

}  // namespace platform
