// Runs the built dazzle-beads-capture as a user would, in a scratch folder of
// its own, and tells how it ended, what it said and which files it left.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_user.h"

namespace capture_testing {

struct CaptureEnd {
  bool exited = false;  // ended by exit, not by a signal
  int exit_code = -1;
  int signal_number = 0;
  std::string error_output;  // standard error
};

// A folder of its own for one test's files, removed with it.
class ScratchFolder {
 public:
  // A new folder under /tmp with `mode`, owned by `owner` (this process's user unless told).
  explicit ScratchFolder(const std::string& prefix, mode_t mode = 0755,
                         const std::optional<testing_support::UserIdentity>& owner = std::nullopt);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }
  // The names of the files in it, hidden ones too, sorted.
  std::vector<std::string> FileNames() const;

 private:
  std::string path_;
};

// The capture program as built.
std::string CaptureProgram();

// Runs the capture program with `arguments` to its end (at most `time_limit_ms`), from `working_folder`, as `user`
// when given (from a copy of the program that it can run), through `shell_prefix` when given (a shell command that ends
// in exec "$@", such as a ulimit).
CaptureEnd RunCapture(const std::vector<std::string>& arguments, const std::string& working_folder = "/tmp",
                      const std::optional<testing_support::UserIdentity>& user = std::nullopt,
                      const std::string& shell_prefix = "", int time_limit_ms = 120000);

// Starts the capture program with `arguments` and standard error into `error_path`; returns its process id.
pid_t StartCapture(const std::vector<std::string>& arguments, const std::string& error_path);
// Waits for the child `pid` to end (at most `time_limit_ms`, then kills it) and tells how it ended.
CaptureEnd AwaitCapture(pid_t pid, const std::string& error_path, int time_limit_ms = 60000);

}  // namespace capture_testing
