// The savers' keeper. Each saver is this program again (/proc/self/exe),
// told to end with its parent (PR_SET_PDEATHSIG); the keeper sleeps in ppoll()
// on the desktop connection, the signal-wake pipe and a process descriptor
// (pidfd) of each saver, so that nothing is polled on a timer.
#include "app/saver/output_savers.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <memory>

#include "platform/display/display.h"
#include "platform/display/idle_saver/output_saver_display.h"
#include "platform/display/idle_saver/output_watch.h"
#include "platform/display/real_clock.h"
#include "platform/runtime/termination_signals.h"
#include "platform/signal_wake.h"

namespace {

// How long the desktop may take to list its outputs at the start.
constexpr int kOutputListTimeoutMs = 5000;
// How long the savers may take to end when told to, before they are killed.
constexpr int64_t kSaverEndTimeoutNs = 2'000'000'000;
// The exit code of a saver that could not be started.
constexpr int kCannotStartExitCode = 1;

struct OutputSaver {
  pid_t pid = -1;
  int pidfd = -1;
  bool output_gone = false;  // the desktop said its output went away: however it ends, it was not the user
};

// What a saver's end says: the user is back, its output went, its output changed, or it failed with this exit code.
struct SaverEnd {
  enum class Kind { kUserBack, kOutputGone, kOutputChanged, kFailed };
  Kind kind;
  int exit_code = 0;
};

SaverEnd JudgeEnd(const OutputSaver& saver, int status) {
  if (saver.output_gone) return SaverEnd{SaverEnd::Kind::kOutputGone};
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return SaverEnd{SaverEnd::Kind::kUserBack};
    if (WEXITSTATUS(status) == platform::kOutputGoneExitCode) return SaverEnd{SaverEnd::Kind::kOutputGone};
    if (WEXITSTATUS(status) == platform::kOutputChangedExitCode) return SaverEnd{SaverEnd::Kind::kOutputChanged};
    return SaverEnd{SaverEnd::Kind::kFailed, WEXITSTATUS(status)};
  }
  return SaverEnd{SaverEnd::Kind::kFailed, 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0)};
}

// This program's file, so that its savers carry its name (a process started from /proc/self/exe is named "exe").
std::string ProgramPath() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : "/proc/self/exe";
}

// Starts this program again with `arguments`; its pid and process descriptor, or pid -1.
OutputSaver StartSaver(const std::vector<std::string>& arguments) {
  const std::string program = ProgramPath();
  std::vector<std::string> words = {"dazzle-beads-saver"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t keeper = getpid();
  OutputSaver saver;
  saver.pid = fork();
  if (saver.pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != keeper) _exit(kCannotStartExitCode);
    execv(program.c_str(), argv.data());
    _exit(kCannotStartExitCode);
  }
  if (saver.pid < 0) return saver;
  saver.pidfd = static_cast<int>(syscall(SYS_pidfd_open, saver.pid, 0));
  return saver;
}

class Keeper {
 public:
  Keeper(std::unique_ptr<platform::OutputWatch> watch, const OutputSaverCommand& command)
      : watch_(std::move(watch)), command_(command) {}

  // Runs until the end; its exit code.
  int Run(std::string& failure);

 private:
  void StartSavers();
  void NoteOutputsGone();
  // Takes the saver that ended; true when the keeper ends now with `exit_code`.
  bool TakeEnd(const std::string& output, int& exit_code);
  // Tells every saver still running to end and waits for them.
  void EndSavers();

  std::unique_ptr<platform::OutputWatch> watch_;
  const OutputSaverCommand& command_;
  std::map<std::string, OutputSaver> savers_;
};

void Keeper::StartSavers() {
  for (const std::string& output : watch_->TakeOutputsDescribed()) {
    if (savers_.count(output) != 0) continue;
    const OutputSaver saver = StartSaver(command_(output));
    if (saver.pid > 0) savers_[output] = saver;
  }
}

void Keeper::NoteOutputsGone() {
  for (const std::string& output : watch_->TakeOutputsGone()) {
    const auto found = savers_.find(output);
    if (found != savers_.end()) found->second.output_gone = true;
  }
}

bool Keeper::TakeEnd(const std::string& output, int& exit_code) {
  OutputSaver saver = savers_.at(output);
  int status = 0;
  if (waitpid(saver.pid, &status, WNOHANG) != saver.pid) return false;  // the descriptor woke for nothing
  close(saver.pidfd);
  savers_.erase(output);
  const SaverEnd end = JudgeEnd(saver, status);
  if (end.kind == SaverEnd::Kind::kUserBack) {
    exit_code = 0;
    return true;
  }
  if (end.kind == SaverEnd::Kind::kFailed) {
    exit_code = end.exit_code;
    return true;
  }
  if (end.kind == SaverEnd::Kind::kOutputChanged) {
    // The output moved or took another size: a new saver shows the show of its new place.
    const OutputSaver again = StartSaver(command_(output));
    if (again.pid > 0) {
      savers_[output] = again;
      return false;
    }
  }
  // Its output went: the keeper goes on while others are covered, and with them all gone it is done.
  exit_code = 0;
  return savers_.empty() && watch_->OutputCount() == 0;
}

void Keeper::EndSavers() {
  for (const auto& [output, saver] : savers_) kill(saver.pid, SIGTERM);
  const int64_t deadline_ns = platform::MonotonicNowNs() + kSaverEndTimeoutNs;
  for (const auto& [output, saver] : savers_) {
    while (waitpid(saver.pid, nullptr, WNOHANG) == 0) {
      if (platform::MonotonicNowNs() >= deadline_ns) {
        kill(saver.pid, SIGKILL);
        waitpid(saver.pid, nullptr, 0);
        break;
      }
      pollfd ended{saver.pidfd, POLLIN, 0};
      poll(&ended, 1, 10);
    }
    close(saver.pidfd);
  }
  savers_.clear();
}

int Keeper::Run(std::string& failure) {
  StartSavers();
  if (savers_.empty()) return 0;  // nothing to cover
  for (;;) {
    std::vector<pollfd> watched = {{watch_->Descriptor(), POLLIN, 0}, {platform::SignalWakeReadFd(), POLLIN, 0}};
    std::vector<std::string> outputs;
    for (const auto& [output, saver] : savers_) {
      watched.push_back(pollfd{saver.pidfd, POLLIN, 0});
      outputs.push_back(output);
    }
    const bool prepared = watch_->PrepareRead();
    const int ready = prepared ? ppoll(watched.data(), watched.size(), nullptr, nullptr) : 0;
    watch_->FinishRead(prepared, ready > 0 && (watched[0].revents & POLLIN) != 0);
    if (platform::CaughtTerminationSignal() != 0) {
      EndSavers();
      return -platform::CaughtTerminationSignal();
    }
    if (watched[1].revents != 0) platform::DrainSignalWake();
    if (watch_->Broken() || (watched[0].revents & (POLLHUP | POLLERR))) {
      EndSavers();
      failure = "lost the connection to the Wayland desktop";
      return platform::kScreenGoneExitCode;
    }
    NoteOutputsGone();
    StartSavers();
    for (size_t place = 0; place < outputs.size(); ++place) {
      if ((watched[place + 2].revents & POLLIN) == 0) continue;
      int exit_code = 0;
      if (TakeEnd(outputs[place], exit_code)) {
        EndSavers();
        return exit_code;
      }
    }
    if (savers_.empty() && watch_->OutputCount() == 0) return 0;
  }
}

}  // namespace

int RunOutputSavers(const OutputSaverCommand& command, std::string& failure) {
  platform::TerminationSignalCatch termination_signals;
  std::unique_ptr<platform::OutputWatch> watch = platform::OutputWatch::Connect(kOutputListTimeoutMs);
  if (!watch) {
    failure = "cannot start: no Wayland desktop answers at WAYLAND_DISPLAY";
    return kCannotStartExitCode;
  }
  Keeper keeper(std::move(watch), command);
  const int result = keeper.Run(failure);
  termination_signals.Release();
  if (result < 0) {
    // Ended by a signal: with the dispositions as found again, the keeper dies by it, as every display's program does.
    raise(-result);
    return 128 - result;
  }
  return result;
}
