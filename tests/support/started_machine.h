// A machine started in the test process itself, on a memory display, for
// checking platform rules call by call. Anything that would end the
// program aborts the test instead, loudly.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/display/memory/memory_display.h"
#include "platform/machine.h"
#include "tests/support/graphics_call_count.h"

namespace testing_support {

[[noreturn]] inline void ProgramEndedInsideTestProcess(int exit_code) {
  std::fprintf(stderr, "the program ended with exit code %d inside the test process\n", exit_code);
  std::abort();
}

struct StartedMachine {
  // `before_start` may prepare the video state the platform finds at start.
  explicit StartedMachine(std::vector<platform::ScriptedKey> script = {},
                          std::function<void(platform::VideoState&)> before_start = nullptr)
      : display(std::move(script)), machine(display) {
    machine.graphics_call_observer = &graphics_calls;
    if (before_start) before_start(machine.video);
    platform::StartPlatform(machine);
    platform::SetProcessEnd(ProgramEndedInsideTestProcess);
  }
  platform::MemoryDisplay display;
  GraphicsCallCount graphics_calls;
  platform::Machine machine;
};

}  // namespace testing_support
