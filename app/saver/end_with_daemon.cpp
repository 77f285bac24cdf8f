// The parent-death signal, and the check for a parent that went before it
// was asked for.
#include "app/saver/end_with_daemon.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

void EndWithDaemon(pid_t parent_at_start) {
  struct sigaction terminate {};
  sigaction(SIGTERM, nullptr, &terminate);
  // SIGTERM ends the saver as the daemon stops it, through its own end; ignored, it would end nothing.
  const int signal_number = terminate.sa_handler == SIG_IGN ? SIGKILL : SIGTERM;
  if (prctl(PR_SET_PDEATHSIG, signal_number) != 0) return;
  // A parent that went before the request took sent nothing: this process was handed to another already.
  if (getppid() != parent_at_start) raise(signal_number);
}
