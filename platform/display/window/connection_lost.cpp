// The window system's connection lost under the program (the X server gone, the
// compositor gone or ending the connection) raises one flag and wakes the
// display's wait; the program then ends through its normal end, with one line
// on standard error and the screen-gone exit code.
#include "platform/display/window/connection_lost.h"

#include <unistd.h>

#include <atomic>

#include "platform/signal_wake.h"

namespace platform {
namespace {

std::atomic<bool> connection_lost{false};
std::atomic<bool> program_ending{false};

}  // namespace

void ReportConnectionLost() {
  if (connection_lost.exchange(true)) return;
  if (!program_ending.load()) {
    static const char kLine[] = "dazzle-beads: lost the connection to the desktop display\n";
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  }
  WakeFromSignalHandler();
}

void NoteProgramEnding() { program_ending.store(true); }

bool ConnectionLost() { return connection_lost.load(); }

}  // namespace platform
