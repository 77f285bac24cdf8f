// The built screen saver started by a test on its private X server, with the
// arguments and XSCREENSAVER_WINDOW the test gives, its standard error kept
// in a file, and how it ended.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_processes.h"

namespace saver_e2e {

class SaverProcess {
 public:
  // Starts the saver on `display_name` (":N" or ":N.S") with `arguments`; `daemon_window` is XSCREENSAVER_WINDOW
  // (unset when empty).
  SaverProcess(const std::string& display_name, const std::vector<std::string>& arguments,
               const std::string& daemon_window = "");
  // Ends the saver if it still runs and removes its files.
  ~SaverProcess();
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits up to `timeout_ms` for the saver to end by itself; nothing when it still runs.
  std::optional<testing_support::ProcessEnd> WaitForEnd(int timeout_ms = 10000);
  // What it wrote to standard error.
  std::string ErrorOutput() const;
  // The processes it started that still run (it should start none).
  std::vector<pid_t> Children() const;

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::optional<testing_support::ProcessEnd> end_;
};

}  // namespace saver_e2e
