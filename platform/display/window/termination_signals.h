// The termination signals while the window is open: their handler only
// records the signal and wakes the display's wait through the wake pipe.
#pragma once

namespace platform {

// Installs the handler for SIGTERM, SIGHUP, SIGQUIT and SIGINT, remembering what was there.
void CatchTerminationSignals();
// Puts back what CatchTerminationSignals found.
void ReleaseTerminationSignals();
// The first termination signal caught, or 0.
int CaughtTerminationSignal();

}  // namespace platform
