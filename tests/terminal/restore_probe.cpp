// A small program on the real terminal display and platform that takes the
// ways out the show itself never reaches from outside: a failed console
// write, a stack overflow, drawing while closed, an interrupt after restore.
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/console/console.h"
#include "platform/display/forwarding_display.h"
#include "platform/display/terminal/open_terminal_display.h"
#include "platform/graphics/graphics.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace {

constexpr uint8_t kWriteFailed = 101;

// The real terminal display, except that it refuses text writes once told to, as a failing device would.
class WriteRefusingDisplay : public platform::ForwardingDisplay {
 public:
  explicit WriteRefusingDisplay(std::unique_ptr<platform::Display> shown) : ForwardingDisplay(std::move(shown)) {}
  void RefuseTextWrites(uint16_t io_error) { write_result_ = io_error; }

  uint16_t TextWriteResult() override { return write_result_ != 0 ? write_result_ : Inner().TextWriteResult(); }

 private:
  uint16_t write_result_ = 0;
};

WriteRefusingDisplay* probe_display = nullptr;

// A page in colours and blink, so that whatever the terminal is left with would show on the next text.
void DrawColouredPage(std::string_view probe_case) {
  SetTextColour(14 + 16);
  SetTextBackground(5);
  ClearTextScreen();
  PlaceCursor(3, 2);
  WriteText("restore probe: ");
  WriteText(probe_case);
  CheckWriteResult();
}

void SayReady() {
  PlaceCursor(3, 4);
  WriteText("ready");
  CheckWriteResult();
}

void OpenLowResolutionGraphics() {
  int16_t driver_number = InstallDriver("Bgi256", nullptr);
  RegisterDriver(Bgi256DriverImage());
  int16_t driver_mode = 0;
  OpenGraphics(driver_number, driver_mode, "");
  if (ReadGraphStatus() != kGraphicsOk) EndProgram(2);
  for (int16_t x = 0; x < 320; x += 7) PlotPixel(x, static_cast<int16_t>(x % 200), 40);
}

// Each level holds a frame of its own; the use after the call keeps the compiler from folding the calls into a loop.
__attribute__((noinline)) int DescendUntilTheStackRunsOut(int depth) {
  CheckStack();
  if (depth > 100'000'000) return depth;  // far beyond any stack budget: the check ends the program first
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return DescendUntilTheStackRunsOut(depth + 1) + frame[0];
}

[[noreturn]] void RunCase(std::string_view probe_case) {
  if (probe_case == "write-error") {
    DrawColouredPage(probe_case);
    SayReady();
    ReadKeyChar();
    probe_display->RefuseTextWrites(kWriteFailed);
    WriteLine("a write the console refuses");
    CheckWriteResult();
  } else if (probe_case == "stack-overflow") {
    DrawColouredPage(probe_case);
    OpenLowResolutionGraphics();
    ReadKeyChar();  // the test sends the key once the picture is on the alternate screen
    DescendUntilTheStackRunsOut(0);
  } else if (probe_case == "drawing-while-closed") {
    DrawColouredPage(probe_case);
    SayReady();
    ReadKeyChar();
    PlotPixel(10, 10, 1);
  } else if (probe_case == "interrupt-after-restore") {
    InstallSystemErrorHandling();
    DrawColouredPage(probe_case);
    RestoreSystemErrorHandling();
    SayReady();
    ReadKeyChar();  // only the interrupt may end the wait
  }
  EndProgram(3);  // an unknown case, or a way out that did not end the program
}

}  // namespace

int main(int argument_count, char** arguments) {
  if (argument_count != 2) {
    std::fprintf(stderr,
                 "usage: restore-probe write-error|stack-overflow|drawing-while-closed|"
                 "interrupt-after-restore\n");
    return 2;
  }
  std::unique_ptr<platform::Display> terminal = platform::OpenTerminalDisplay();
  if (!terminal) {
    std::fprintf(stderr, "restore-probe: no controlling terminal\n");
    return 2;
  }
  static WriteRefusingDisplay display(std::move(terminal));
  probe_display = &display;
  static platform::Machine machine(display);
  platform::StartPlatform(machine);
  RunCase(arguments[1]);
}
