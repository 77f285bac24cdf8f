// SaverProcess: the saver runs in a process group of its own, so that the
// teardown can end whatever it left, and its end is reaped exactly once.
#include "tests/saver/program/saver_process.h"

#include <unistd.h>

#include <cstdlib>

#include "tests/support/test_user.h"

namespace saver_e2e {

// Starts the saver with its standard error kept in a temporary folder, and looks after the process
// until it has ended and the folder is removed. end_ is filled by the poll in WaitForEnd and
// guides the destructor, which ends the process group only when no end has been seen. If mkdtemp
// fails, pid_ stays -1 and folder_ empty, so WaitForEnd and Children report nothing and the
// destructor has nothing to do.
SaverProcess::SaverProcess(const std::string& display_name, const std::vector<std::string>& arguments,
                           const std::string& daemon_window) {
  char folder_template[] = "/tmp/dazzle-saver-run-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) return;
  folder_ = folder_template;
  testing_support::Launch launch;
  launch.arguments = {DAZZLE_BEADS_SAVER_BINARY};
  launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
  launch.environment = {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + display_name};
  if (!daemon_window.empty()) launch.environment.push_back("XSCREENSAVER_WINDOW=" + daemon_window);
  launch.error_path = folder_ + "/stderr";
  launch.working_folder = folder_;
  pid_ = testing_support::StartProcess(launch);
}

SaverProcess::~SaverProcess() {
  if (pid_ > 0 && !end_) testing_support::EndProcessGroup(pid_);
  if (!folder_.empty()) testing_support::RemoveFolder(folder_);
}

std::optional<testing_support::ProcessEnd> SaverProcess::WaitForEnd(int timeout_ms) {
  if (end_ || pid_ <= 0) return end_;
  // The poll stores the end in end_ because a process can be reaped only once; a later call
  // returns the stored one.
  testing_support::WaitFor([this] { return (end_ = testing_support::ReapIfEnded(pid_)).has_value(); }, timeout_ms);
  return end_;
}

std::string SaverProcess::ErrorOutput() const { return testing_support::ReadTextFile(folder_ + "/stderr"); }

std::vector<pid_t> SaverProcess::Children() const {
  return pid_ > 0 ? testing_support::ChildrenOf(pid_) : std::vector<pid_t>{};
}

}  // namespace saver_e2e
