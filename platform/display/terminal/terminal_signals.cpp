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
#include <iterator>

#include "platform/runtime/signal_takeover.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {

// Crashes, and the signals that the kernel or the C library raise for faults: their default ends the process, and
// they are taken whatever was there.
constexpr std::array<int, 7> kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// The other signals whose default ends the process, but the termination signals, which end the program through its
// own end (platform/runtime/termination_signals): taken only from their default, so that a handler found (a
// profiler's SIGPROF) stays.
constexpr int kOtherEndingSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The window size, the stop, the crashes, the others and the real-time signals at most.
constexpr size_t kMostHandledSignals = 2 + kCrashSignals.size() + std::size(kOtherEndingSignals) + 33;

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
std::atomic<bool> window_size_changed{false};
std::atomic<bool> continued_after_stop{false};

// The async-signal-safe way back to the terminal as found.
int restore_tty_fd = -1;
termios restore_settings{};
char restore_bytes[256];
size_t restore_byte_count = 0;
std::array<TakenSignal, kMostHandledSignals> taken_signals{};
size_t taken_signal_count = 0;
bool installed = false;

void BlockHandledSignals(sigset_t& previous) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (size_t slot = 0; slot < taken_signal_count; ++slot) sigaddset(&blocked, taken_signals[slot].signal_number);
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

void OnEndingSignal(int signal_number) {
  GiveTerminalBack();
  // The handler was reset to the default on entry; dying by the same signal tells the shell what happened.
  raise(signal_number);
}

TakenSignal TakeEndingSignal(int signal_number) {
  return TakeSignal(signal_number, OnEndingSignal, SA_RESETHAND | SA_NODEFER);
}

// Takes `signal_number` when its disposition is the default; otherwise leaves it as found (ignored, or handled by
// someone else).
TakenSignal TakeEndingSignalFromDefault(int signal_number) {
  struct sigaction found {};
  if (sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) {
    TakenSignal left;
    left.signal_number = signal_number;
    return left;
  }
  return TakeEndingSignal(signal_number);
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
  for (int signal_number : kCrashSignals) taken_signals[slot++] = TakeEndingSignal(signal_number);
  for (int signal_number : kOtherEndingSignals) taken_signals[slot++] = TakeEndingSignalFromDefault(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX && slot < taken_signals.size(); ++signal_number) {
    taken_signals[slot++] = TakeEndingSignalFromDefault(signal_number);
  }
  taken_signal_count = slot;
  installed = true;
}

void RestoreFoundSignalHandlers() {
  if (!installed) return;
  for (size_t slot = 0; slot < taken_signal_count; ++slot) GiveSignalBack(taken_signals[slot]);
  taken_signal_count = 0;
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
