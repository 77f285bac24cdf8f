// Runs the real program, or any sequence of platform calls, from start to
// its end in a child process on the in-memory display, and brings back its
// exit code, standard output and everything the display recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/display/memory/memory_display.h"
#include "platform/machine.h"

namespace testing_support {

struct ProgramRunSetup {
  std::vector<platform::ScriptedKey> script;
  platform::MemoryDisplayOptions options;
  // Graphics opens (counted from 1) that the display refuses, as a display without 256 colours would.
  std::vector<int> failing_graphics_opens;
  // From this poll of the keyboard on (0: never), the display asks the program to end, as a closed window would.
  uint64_t end_request_at_poll = 0;
  platform::EndRequest end_request;
  // Runs in the child after the platform started, before `body`.
  std::function<void(platform::MemoryDisplay&, platform::Machine&)> prepare;
  // What the child runs; the whole show program unless replaced.
  std::function<void()> body;
};

struct ProgramRunResult {
  bool exited = false;  // ended by exit, not by a signal
  int exit_code = -1;
  int signal_number = 0;
  bool ended_through_program_end = false;  // the platform's program end ran
  std::string standard_output;
  bool shut_down = false;
  platform::VideoState final_state;  // as given to the display at shutdown
  std::vector<platform::TextScreen> key_wait_screens;
  std::vector<platform::VideoState> snapshots;
  std::vector<int64_t> pause_lengths_ns;
  std::vector<platform::GraphicsOpenRecord> graphics_opens;
  uint64_t poll_count = 0;
  int install_calls = 0;
  int register_calls = 0;
  int open_calls = 0;
  bool system_error_handling_installed_at_end = false;  // still installed when the process ended
};

ProgramRunResult RunProgram(const ProgramRunSetup& setup);

// Scripted keys typed one after another as soon as the program reads.
std::vector<platform::ScriptedKey> TypedKeys(const std::string& characters);

// One row of a text screen as characters.
std::string RowText(const std::array<platform::TextCell, platform::kTextCellCount>& cells, int row_from_1);

}  // namespace testing_support
