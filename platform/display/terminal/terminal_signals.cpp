// Signal handlers of the terminal display and the data they may touch.
// Everything here is written before the handlers can run, or while the
// signals are blocked, so a handler always sees whole values.
#include "platform/display/terminal/terminal_signals.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/runtime/signal_takeover.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {

constexpr std::array<int, 4> kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array<int, 6> kHandledSignals = {SIGWINCH, SIGTSTP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
std::atomic<bool> window_size_changed{false};
std::atomic<bool> continued_after_stop{false};

// The async-signal-safe way back to the terminal as found.
int restore_tty_fd = -1;
termios restore_settings{};
char restore_bytes[256];
size_t restore_byte_count = 0;
std::array<TakenSignal, kHandledSignals.size()> taken_signals{};
bool installed = false;

void BlockHandledSignals(sigset_t& previous) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal_number : kHandledSignals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
}

void GiveTerminalBack() {
  if (restore_tty_fd < 0) return;
  size_t written = 0;
  while (written < restore_byte_count) {
    const ssize_t result = write(restore_tty_fd, restore_bytes + written, restore_byte_count - written);
    if (result > 0) {
      written += static_cast<size_t>(result);
    } else if (result < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // a full or vanished terminal: the settings below matter more
    }
  }
  tcsetattr(restore_tty_fd, TCSANOW, &restore_settings);
}

void OnWindowSizeChange(int) {
  window_size_changed = true;
  WakeFromSignalHandler();
}

void OnStop(int) {
  const int saved_errno = errno;
  GiveTerminalBack();
  // SIGSTOP and not the default action of SIGTSTP: the kernel drops that one in an orphaned
  // process group (a program started by a shell without job control), and the stop would be lost.
  raise(SIGSTOP);
  continued_after_stop = true;
  window_size_changed = true;  // the size may have changed while stopped
  WakeFromSignalHandler();
  errno = saved_errno;
}

void OnCrash(int signal_number) {
  GiveTerminalBack();
  // The handler was reset to the default on entry; dying by the same signal tells the shell what happened.
  raise(signal_number);
}

}  // namespace

void InstallTerminalSignalHandlers(int tty_fd, const termios& found_settings) {
  if (installed) return;  // one terminal at a time: a second install would take our own handlers for the found ones
  SignalWakeReadFd();     // the handlers' wake-up pipe must exist before they run
  restore_tty_fd = tty_fd;
  restore_settings = found_settings;
  size_t slot = 0;
  taken_signals[slot++] = TakeSignal(SIGWINCH, OnWindowSizeChange, SA_RESTART);
  taken_signals[slot++] = TakeSignal(SIGTSTP, OnStop, SA_RESTART);
  for (int signal_number : kCrashSignals) {
    taken_signals[slot++] = TakeSignal(signal_number, OnCrash, SA_RESETHAND | SA_NODEFER);
  }
  installed = true;
}

void RestoreFoundSignalHandlers() {
  if (!installed) return;
  for (TakenSignal& signal : taken_signals) GiveSignalBack(signal);
  installed = false;
  restore_tty_fd = -1;
}

void SetEmergencyRestoreBytes(std::string_view bytes) {
  sigset_t previous;
  BlockHandledSignals(previous);
  restore_byte_count = bytes.size() < sizeof restore_bytes ? bytes.size() : sizeof restore_bytes - 1;
  std::memcpy(restore_bytes, bytes.data(), restore_byte_count);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool TakeWindowSizeChange() { return window_size_changed.exchange(false); }

bool TakeContinuedAfterStop() { return continued_after_stop.exchange(false); }

}  // namespace platform
