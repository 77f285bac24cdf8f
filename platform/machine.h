// The one machine the program runs on: its video state, keyboard buffer,
// console, graphics device and run-time state, bound to one display.
// Started once by StartPlatform; the platform's free functions reach it here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/pc_key.h"
#include "platform/graphics/graphics_call_observer.h"
#include "platform/video_state.h"

namespace platform {

struct ConsoleState {
  uint8_t attribute = 0x07;
  uint16_t io_result = 0;  // pending I/O error of the last write, 0 for none
};

struct KeyboardState {
  KeyQueue queue;
  bool scan_code_pending = false;
  uint8_t pending_scan_code = 0;
};

struct DriverModeSize {
  uint16_t width;
  uint16_t height;
};

struct InstalledDriver {
  std::string name;  // upper case, at most 8 characters
  bool registered = false;
  std::vector<DriverModeSize> modes;  // from the registered image
};

struct GraphicsState {
  static constexpr int kDriverTableSize = 10;
  static constexpr int16_t kFirstDriverNumber = 16;
  std::array<InstalledDriver, kDriverTableSize> drivers{};
  int driver_count = 0;
  int16_t pending_status = 0;
  bool open = false;
  ScreenMode remembered_text_mode = ScreenMode::kText;
  int16_t position_x = 0;
  int16_t position_y = 0;
};

// Where the program ends the process; tests replace it to look at the end.
using ProcessEnd = void (*)(int exit_code);

struct RuntimeState {
  bool system_error_handling_installed = false;
  uintptr_t stack_top = 0;
  size_t stack_budget_bytes = 256 * 1024;
  ProcessEnd process_end = nullptr;
  bool ending = false;
};

struct Machine {
  explicit Machine(Display& display_to_use) : display(display_to_use) {}
  Display& display;
  VideoState video;
  ConsoleState console;
  KeyboardState keyboard;
  GraphicsState graphics;
  RuntimeState runtime;
  GraphicsCallObserver* graphics_call_observer = nullptr;  // told of each driver call when set
};

// Initialises the run time, the console, the system-error layer and the graphics layer on `machine`, in that order.
void StartPlatform(Machine& machine);
// The machine started by StartPlatform.
Machine& CurrentMachine();
// Ends the process through `end` instead of _exit; for test harnesses.
void SetProcessEnd(ProcessEnd end);
// Gives the display back and dies by `signal_number` after running the exit procedures.
[[noreturn]] void EndProgramBySignal(int signal_number);
// Acts on a display's end request, if it made one.
void HonourEndRequest(const EndRequest& request);
// Writes the run-time error report to standard output and ends the program with error_number.
[[noreturn]] void RunTimeError(uint8_t error_number, uintptr_t failing_place);
// Moves keys that the interrupt signal produced into the keyboard queue.
void CollectInterruptKeys(Machine& machine);

}  // namespace platform
