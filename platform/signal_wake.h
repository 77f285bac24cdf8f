// A self-pipe that signal handlers write to, so that a display waiting in
// poll() wakes at once when a signal sets a flag, without any race.
#pragma once

namespace platform {

// The pipe's read end, to poll for readability alongside other descriptors; created on first use.
int SignalWakeReadFd();
// Async-signal-safe: makes SignalWakeReadFd() readable. Call from a signal handler (or a callback that may do no more)
// only after SignalWakeReadFd() ran once.
void WakeFromSignalHandler();
// Empties the pipe after a wake-up has been noticed.
void DrainSignalWake();

}  // namespace platform
