// Starting, watching and ending the processes of an end-to-end test: servers,
// tools whose output the test reads, and programs under test, each with an
// environment of its own and, when asked, as another user.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_user.h"

namespace testing_support {

struct Launch {
  std::vector<std::string> arguments;    // arguments[0] is looked up in the PATH of `environment`
  std::vector<std::string> environment;  // the whole environment, one "NAME=value" each
  std::optional<UserIdentity> user;      // runs as this user (needs root unless it is this process's own)
  std::string output_path;               // standard output, appended to; /dev/null when empty
  std::string error_path;                // standard error, likewise
  std::string working_folder = "/";
  int inherited_fd = -1;  // the one open file descriptor (beyond 0-2) the process keeps, e.g. Xvfb's -displayfd
};

// Starts `launch` as the leader of a new process group; returns its process id, or -1.
pid_t StartProcess(const Launch& launch);

struct ToolResult {
  bool ended = false;  // ended by itself within the time limit
  int exit_code = -1;
  std::string output;  // everything it wrote to standard output
};

// Runs `launch` to its end with its standard output captured; kills it after `time_limit_ms`.
ToolResult RunTool(const Launch& launch, int time_limit_ms = 10000);

struct ProcessEnd {
  bool exited = false;  // ended by exit, not by a signal
  int exit_code = -1;
  int signal_number = 0;
};

// Reaps the child `pid` if it has ended and tells how; nullopt while it runs.
std::optional<ProcessEnd> ReapIfEnded(pid_t pid);
// Ends the process group led by the child `pid` (SIGTERM, SIGKILL after `grace_ms`) and reaps `pid`.
void EndProcessGroup(pid_t pid, int grace_ms = 2000);
// Ends every process below this one in `groups` likewise, and reaps those that are (or became) its children.
void EndProcessGroups(const std::vector<pid_t>& groups, int grace_ms = 2000);
// True once `pid` runs no more: gone, or ended and not yet reaped.
bool ProcessEnded(pid_t pid);
// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent);
// Every process below this one, zombies included, that belongs to one of `groups`.
std::vector<pid_t> ProcessesInGroups(const std::vector<pid_t>& groups);
// The command line of `pid`, one string an argument; empty once it is gone.
std::vector<std::string> CommandLineOf(pid_t pid);
// The processes still running whose first argument is `program`, in the order of their process ids.
std::vector<pid_t> ProcessesRunning(const std::string& program);
// The environment of `pid`, one "NAME=value" each; empty when it is gone or not readable.
std::vector<std::string> EnvironmentOf(pid_t pid);
// The CPU time `pid` has used so far, all its threads'; -1 once it is gone (a child only until it is reaped).
int64_t CpuTimeNs(pid_t pid);
// How often `pid` has slept and woken so far: the voluntary context switches of all its threads, a count that a busy
// machine does not raise (preemption is involuntary); 0 once it is gone.
uint64_t WakeUps(pid_t pid);
// Checks `condition` every few milliseconds until it holds or `timeout_ms` passed; returns whether it held.
bool WaitFor(const std::function<bool()>& condition, int timeout_ms);
// Makes this process the parent of every orphan below it (what a daemon leaves behind when it ends), so that
// orphans are reaped by the test instead of lingering as zombies of the machine's init.
void AdoptOrphans();

}  // namespace testing_support
