// A saver that a daemon started goes when the daemon goes, also when the
// daemon was killed and could not stop it: the kernel ends it then.
#pragma once

#include <sys/types.h>

// Has the kernel end this process by SIGTERM when its parent ends (by SIGKILL where SIGTERM was found ignored).
// `parent_at_start` is the parent noted at the start: when it is no longer the parent, it went before the request
// took, and the process ends here by that signal.
void EndWithDaemon(pid_t parent_at_start);
