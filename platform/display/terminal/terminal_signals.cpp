// Signal handlers of the terminal display and the data they may touch.
// Everything here is written before the handlers can run, or while the
// signals are blocked, so a handler always sees whole values.
#include "platform/display/terminal/terminal_signals.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signal_wake.h"

namespace platform {
namespace {

constexpr std::array<int, 4> kTerminationSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr std::array<int, 4> kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array<int, 10> kHandledSignals = {SIGTERM, SIGHUP,  SIGQUIT, SIGINT, SIGWINCH,
                                                 SIGTSTP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

volatile sig_atomic_t termination_signal = 0;
volatile sig_atomic_t window_size_changed = 0;
volatile sig_atomic_t continued_after_stop = 0;

// The async-signal-safe way back to the terminal as found.
int restore_tty_fd = -1;
termios restore_settings{};
char restore_bytes[256];
size_t restore_byte_count = 0;
std::array<struct sigaction, kHandledSignals.size()> found_actions{};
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

void OnTermination(int signal_number) {
  termination_signal = signal_number;
  WakeFromSignalHandler();
}

void OnWindowSizeChange(int) {
  window_size_changed = 1;
  WakeFromSignalHandler();
}

void SetHandler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

void OnStop(int) {
  const int saved_errno = errno;
  GiveTerminalBack();
  // SIGSTOP and not the default action of SIGTSTP: the kernel drops that one in an orphaned
  // process group (a program started by a shell without job control), and the stop would be lost.
  raise(SIGSTOP);
  continued_after_stop = 1;
  window_size_changed = 1;  // the size may have changed while stopped
  WakeFromSignalHandler();
  errno = saved_errno;
}

void OnCrash(int signal_number) {
  GiveTerminalBack();
  // The handler was reset to the default on entry; dying by the same signal tells the shell what happened.
  raise(signal_number);
}

int SlotOf(int signal_number) {
  for (size_t slot = 0; slot < kHandledSignals.size(); ++slot) {
    if (kHandledSignals[slot] == signal_number) return static_cast<int>(slot);
  }
  return -1;
}

void InstallUnlessIgnored(int signal_number, void (*handler)(int), int flags) {
  struct sigaction& found = found_actions[SlotOf(signal_number)];
  sigaction(signal_number, nullptr, &found);
  if (found.sa_handler == SIG_IGN) return;  // started under nohup or without job control
  SetHandler(signal_number, handler, flags);
}

}  // namespace

void InstallTerminalSignalHandlers(int tty_fd, const termios& found_settings) {
  SignalWakeReadFd();  // the handlers' wake-up pipe must exist before they run
  restore_tty_fd = tty_fd;
  restore_settings = found_settings;
  for (int signal_number : kTerminationSignals) InstallUnlessIgnored(signal_number, OnTermination, SA_RESTART);
  InstallUnlessIgnored(SIGWINCH, OnWindowSizeChange, SA_RESTART);
  InstallUnlessIgnored(SIGTSTP, OnStop, SA_RESTART);
  for (int signal_number : kCrashSignals) InstallUnlessIgnored(signal_number, OnCrash, SA_RESETHAND | SA_NODEFER);
  installed = true;
}

void RestoreFoundSignalHandlers() {
  if (!installed) return;
  for (size_t slot = 0; slot < kHandledSignals.size(); ++slot) {
    sigaction(kHandledSignals[slot], &found_actions[slot], nullptr);
  }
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

int PendingTerminationSignal() { return termination_signal; }

bool TakeWindowSizeChange() {
  if (window_size_changed == 0) return false;
  window_size_changed = 0;
  return true;
}

bool TakeContinuedAfterStop() {
  if (continued_after_stop == 0) return false;
  continued_after_stop = 0;
  return true;
}

}  // namespace platform
