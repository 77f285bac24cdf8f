// fork/exec behind Launch. The child closes every inherited descriptor, so
// that a long-lived server never holds a tool's output pipe open, and drops
// to the requested user only after opening its output files.
#include "tests/support/child_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Resolved before the fork because execve does no PATH search. The PATH of the launch's own
// environment counts, its last PATH= entry winning. A name with a slash is returned as it is, and
// so is a name found nowhere, which leaves the failure to execve.
std::string FindExecutable(const std::string& name, const std::vector<std::string>& environment) {
  if (name.find('/') != std::string::npos) return name;
  std::string path_list = "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& entry : environment) {
    if (entry.rfind("PATH=", 0) == 0) path_list = entry.substr(5);
  }
  std::stringstream folders(path_list);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

// An empty path discards the output. A named file is appended to, so earlier contents stay.
void RedirectTo(const std::string& path, int target_fd) {
  const int fd = path.empty() ? open("/dev/null", O_WRONLY) : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // When target_fd was closed, open may return that very number; closing it then would undo the
  // redirection.
  if (fd >= 0 && fd != target_fd) {
    dup2(fd, target_fd);
    close(fd);
  }
}

// Closes everything from first upwards except kept_fd: with first 3 and kept_fd 7 it closes 3 to
// 6, then 8 and up. With kept_fd 3 the lower range would be empty (3 to 2), so it is skipped. A
// kept_fd below first, such as -1, keeps nothing.
void CloseDescriptorsFrom(int first, int kept_fd) {
  if (kept_fd >= first) {
    if (kept_fd > first) close_range(static_cast<unsigned>(first), static_cast<unsigned>(kept_fd - 1), 0);
    close_range(static_cast<unsigned>(kept_fd + 1), UINT_MAX, 0);
  } else {
    close_range(static_cast<unsigned>(first), UINT_MAX, 0);
  }
}

// Runs in the forked child: never returns.
[[noreturn]] void BecomeProcess(const Launch& launch, const std::string& executable, int output_fd) {
  // A group of its own, numbered like the pid, lets one signal reach the process and what it
  // starts.
  setpgid(0, 0);
  // Signals the test process ignores or blocks must not stay so in what it starts.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal_number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) signal(signal_number, SIG_DFL);
  const int null_fd = open("/dev/null", O_RDONLY);
  dup2(null_fd, STDIN_FILENO);
  if (output_fd >= 0) {
    // The copy that dup2 makes does not carry close-on-exec, so stdout survives execve although
    // the pipe was opened with O_CLOEXEC.
    dup2(output_fd, STDOUT_FILENO);
  } else {
    RedirectTo(launch.output_path, STDOUT_FILENO);
  }
  RedirectTo(launch.error_path, STDERR_FILENO);
  // Must follow the redirections: it also closes null_fd and the original pipe ends, which are
  // needed only until they are duplicated.
  CloseDescriptorsFrom(3, launch.inherited_fd);
  if (chdir(launch.working_folder.c_str()) != 0) _exit(126);
  // The order matters: supplementary groups, then gid, then uid, because without root's uid the
  // group changes would be refused. Real, effective and saved ids are all set, so the program
  // cannot switch back.
  if (launch.user && (launch.user->uid != geteuid() || launch.user->gid != getegid())) {
    if (geteuid() == 0 && setgroups(0, nullptr) != 0) _exit(126);
    if (setresgid(launch.user->gid, launch.user->gid, launch.user->gid) != 0) _exit(126);
    if (setresuid(launch.user->uid, launch.user->uid, launch.user->uid) != 0) _exit(126);
  }
  std::vector<char*> arguments;
  for (const std::string& argument : launch.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  std::vector<char*> environment;
  for (const std::string& entry : launch.environment) environment.push_back(const_cast<char*>(entry.c_str()));
  environment.push_back(nullptr);
  execve(executable.c_str(), arguments.data(), environment.data());
  // _exit skips the exit handlers and stdio buffers copied from the test process, which would
  // otherwise run or be flushed twice.
  _exit(127);
}

// A process killed by a signal gets exit_code -1 and its signal number; one that exited gets its
// code and signal_number 0.
ProcessEnd EndFromStatus(int status) {
  ProcessEnd end;
  end.exited = WIFEXITED(status);
  end.exit_code = end.exited ? WEXITSTATUS(status) : -1;
  end.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

struct ProcessStatus {
  char state = 0;  // 0 when the process is gone
  pid_t parent = 0;
  pid_t group = 0;
};

// From "42 (a) b) S 1 42 ..." the last parenthesis leaves " S 1 42 ...", giving state S, parent 1
// and group 42. A process that is gone yields state 0.
ProcessStatus StatusOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return {};
  // The command name in parentheses may itself hold spaces and parentheses.
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return {};
  std::istringstream rest(line.substr(name_end + 1));
  ProcessStatus status;
  rest >> status.state >> status.parent >> status.group;
  return status;
}

std::vector<pid_t> AllProcesses() {
  std::vector<pid_t> pids;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return pids;
  while (const dirent* entry = readdir(processes)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only wholly numeric names are processes; "self" stops strtol at once and is skipped.
    if (end != entry->d_name && *end == '\0') pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(processes);
  return pids;
}

// Whether `pid` is `ancestor` or lies below it. A group number alone is not enough to act on: once its last
// member is reaped the number may lead another program's group, so only members below the test are touched.
bool DescendsFrom(pid_t pid, pid_t ancestor) {
  // Each step reads /proc afresh. A process that vanishes on the way reports parent 0, which ends
  // the walk with false; the depth limit bounds it in any case.
  for (int depth = 0; depth < 64 && pid > 1; ++depth) {
    if (pid == ancestor) return true;
    pid = StatusOf(pid).parent;
  }
  return false;
}

bool InGroups(pid_t group, const std::vector<pid_t>& groups) {
  for (pid_t candidate : groups) {
    if (candidate == group) return true;
  }
  return false;
}

}  // namespace

// Returns as soon as the fork is done, so a failed execve shows only later, as exit code 127. The
// returned pid is also the group number.
pid_t StartProcess(const Launch& launch) {
  if (launch.arguments.empty()) return -1;
  const std::string executable = FindExecutable(launch.arguments[0], launch.environment);
  const pid_t pid = fork();
  if (pid == 0) BecomeProcess(launch, executable, -1);
  if (pid > 0) setpgid(pid, pid);  // also here, so a signal to the group right after the fork reaches it
  return pid;
}

// Collects stdout until every writer has closed it, then reaps the tool. The result's ended stays
// false when the tool could not be started, ran out of time or died by a signal.
ToolResult RunTool(const Launch& launch, int time_limit_ms) {
  ToolResult result;
  if (launch.arguments.empty()) return result;
  const std::string executable = FindExecutable(launch.arguments[0], launch.environment);
  int output_pipe[2];
  if (pipe2(output_pipe, O_CLOEXEC) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) BecomeProcess(launch, executable, output_pipe[1]);
  // The parent's write end has to go, or read would never report end of file.
  close(output_pipe[1]);
  if (pid < 0) {
    close(output_pipe[0]);
    return result;
  }
  setpgid(pid, pid);
  const auto give_up = Clock::now() + std::chrono::milliseconds(time_limit_ms);
  char buffer[65536];
  bool timed_out = false;
  for (;;) {
    const auto left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()).count();
    if (left_ms <= 0) {
      timed_out = true;
      break;
    }
    pollfd readable{output_pipe[0], POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left_ms)) < 0 && errno != EINTR) break;
    // Reached with no events after a poll timeout or an interrupting signal; the loop then
    // recomputes the time left and gives up if none remains.
    if (readable.revents == 0) continue;
    const ssize_t count = read(output_pipe[0], buffer, sizeof buffer);
    if (count > 0) {
      result.output.append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  close(output_pipe[0]);
  // The negative pid kills the whole group, and must come before the waitpid below, which would
  // otherwise block on a tool still running.
  if (timed_out) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!timed_out) {
    const ProcessEnd end = EndFromStatus(status);
    result.ended = end.exited;
    result.exit_code = end.exit_code;
  }
  return result;
}

// Collects the status once: a second call for the same pid returns nothing, as does a process
// still running. The pid check matters because waitpid takes 0 and -1 as "any child" of some kind.
std::optional<ProcessEnd> ReapIfEnded(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
  return EndFromStatus(status);
}

void EndProcessGroup(pid_t pid, int grace_ms) { EndProcessGroups({pid}, grace_ms); }

// Sends SIGTERM, waits up to grace_ms, then turns to SIGKILL for up to grace_ms more, so a
// stubborn group can take twice that time.
void EndProcessGroups(const std::vector<pid_t>& groups, int grace_ms) {
  const pid_t self = getpid();
  // Reaps what has ended of this process's children in the groups (adopted orphans among them).
  const auto reap = [&] {
    for (pid_t pid : ProcessesInGroups(groups)) {
      // Zombies still count as group members, so the groups never look empty until they are
      // reaped, and only a parent can reap. An orphan adopted by this process is taken on a later
      // pass.
      if (StatusOf(pid).parent == self) waitpid(pid, nullptr, WNOHANG);
    }
  };
  const auto signal_members = [&](int signal_number) {
    for (pid_t pid : ProcessesInGroups(groups)) kill(pid, signal_number);
  };
  signal_members(SIGTERM);
  const bool ended = WaitFor(
      [&] {
        reap();
        return ProcessesInGroups(groups).empty();
      },
      grace_ms);
  if (ended) return;
  WaitFor(
      [&] {
        // Repeated on each pass to catch members forked after the previous listing.
        signal_members(SIGKILL);
        reap();
        return ProcessesInGroups(groups).empty();
      },
      grace_ms);
}

// A zombie counts as ended. Unlike ReapIfEnded this works for processes that are not children, and
// leaves the exit status uncollected.
bool ProcessEnded(pid_t pid) {
  const char state = StatusOf(pid).state;
  return state == 0 || state == 'Z' || state == 'X';
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (pid_t pid : AllProcesses()) {
    if (StatusOf(pid).parent == parent) children.push_back(pid);
  }
  return children;
}

// Zombies are included and the calling process is not. Orphans handed to init no longer descend
// from this process and drop out, unless AdoptOrphans was called first.
std::vector<pid_t> ProcessesInGroups(const std::vector<pid_t>& groups) {
  const pid_t self = getpid();
  std::vector<pid_t> members;
  for (pid_t pid : AllProcesses()) {
    const ProcessStatus status = StatusOf(pid);
    if (status.state != 0 && pid != self && InGroups(status.group, groups) && DescendsFrom(pid, self)) {
      members.push_back(pid);
    }
  }
  return members;
}

std::vector<std::string> CommandLineOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  std::string argument;
  while (std::getline(file, argument, '\0')) arguments.push_back(argument);
  return arguments;
}

std::vector<pid_t> ProcessesRunning(const std::string& program) {
  std::vector<pid_t> running;
  for (pid_t pid : AllProcesses()) {
    const std::vector<std::string> arguments = CommandLineOf(pid);
    // Compares argv[0] exactly, so the program has to be given as it was launched, path included.
    if (!arguments.empty() && arguments[0] == program && !ProcessEnded(pid)) running.push_back(pid);
  }
  std::sort(running.begin(), running.end());
  return running;
}

// The kernel shows the environment as it was at exec; later changes by the process itself need not
// appear. The result is empty when the process is gone or may not be read.
std::vector<std::string> EnvironmentOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::vector<std::string> environment;
  std::string entry;
  while (std::getline(file, entry, '\0')) environment.push_back(entry);
  return environment;
}

// Covers all threads of the process; -1 means its clock could not be read.
int64_t CpuTimeNs(pid_t pid) {
  clockid_t clock;
  timespec used{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) return -1;
  return int64_t{used.tv_sec} * 1'000'000'000 + used.tv_nsec;
}

uint64_t WakeUps(pid_t pid) {
  uint64_t switches = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    // Read word by word, so "nonvoluntary_ctxt_switches:" is a different word and is not counted.
    // The sum covers the threads alive now.
    for (std::string field; status >> field;) {
      if (field == "voluntary_ctxt_switches:") {
        uint64_t count = 0;
        status >> count;
        switches += count;
      }
    }
  }
  return switches;
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last sleep.
bool WaitFor(const std::function<bool()>& condition, int timeout_ms) {
  const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Holds for the whole test process from here on. Descendants orphaned earlier are not brought
// back, so it has to precede whatever leaves them behind.
void AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

}  // namespace testing_support
