// Child processes of the capture tests, on the end-to-end harness's launcher.
#include "tests/capture/capture_run.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/child_processes.h"

namespace capture_testing {
namespace {

// Starts the capture as a child with a small fixed environment, waits for it within a time limit
// and turns its end into a CaptureEnd. RunCapture does all of this in one call, while StartCapture
// and AwaitCapture split it for callers that must act while the child runs. Standard error travels
// through a file, which is read only once the child has ended.
std::vector<std::string> PlainEnvironment() { return {"PATH=/usr/bin:/bin", "LC_ALL=C"}; }

}  // namespace

ScratchFolder::ScratchFolder(const std::string& prefix, mode_t mode,
                             const std::optional<testing_support::UserIdentity>& owner)
    : path_(testing_support::MakeFolderFor(owner.value_or(testing_support::UserIdentity{getuid(), getgid()}), prefix,
                                           mode)) {}

ScratchFolder::~ScratchFolder() {
  // An empty path names no folder, so there is nothing to remove.
  if (!path_.empty()) testing_support::RemoveFolder(path_);
}

std::vector<std::string> ScratchFolder::FileNames() const {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code passed, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string CaptureProgram() { return CAPTURE_PROGRAM; }

CaptureEnd RunCapture(const std::vector<std::string>& arguments, const std::string& working_folder,
                      const std::optional<testing_support::UserIdentity>& user, const std::string& shell_prefix,
                      int time_limit_ms) {
  // Open to everyone, because the capture may run as a user other than this folder's owner.
  ScratchFolder errors("dazzle-capture-errors-", 0777);
  const std::string error_path = errors.Path() + "/stderr";
  testing_support::Launch launch;
  // The word after the script becomes $0, so "$@" begins with the program appended next.
  if (!shell_prefix.empty()) launch.arguments = {"sh", "-c", shell_prefix, "dazzle-beads-capture"};
  // Declared at function scope so that a copied program stays in place until the child has ended.
  ScratchFolder program_folder("dazzle-capture-program-", 0755, user);
  launch.arguments.push_back(user ? testing_support::ProgramForUser(CaptureProgram(), program_folder.Path())
                                  : CaptureProgram());
  launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
  launch.environment = PlainEnvironment();
  launch.user = user;
  launch.error_path = error_path;
  launch.working_folder = working_folder;
  const pid_t pid = testing_support::StartProcess(launch);
  return AwaitCapture(pid, error_path, time_limit_ms);
}

pid_t StartCapture(const std::vector<std::string>& arguments, const std::string& error_path) {
  testing_support::Launch launch;
  launch.arguments.push_back(CaptureProgram());
  launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
  launch.environment = PlainEnvironment();
  launch.error_path = error_path;
  return testing_support::StartProcess(launch);
}

CaptureEnd AwaitCapture(pid_t pid, const std::string& error_path, int time_limit_ms) {
  CaptureEnd end;
  // With no child, the defaults stand: not exited, exit code -1.
  if (pid < 0) return end;
  std::optional<testing_support::ProcessEnd> process_end;
  // A child can be reaped only once, so the result is kept outside the lambda.
  testing_support::WaitFor([&] { return (process_end = testing_support::ReapIfEnded(pid)).has_value(); },
                           time_limit_ms);
  // On a timeout exited stays false, and the note replaces whatever the capture wrote.
  if (!process_end) {
    testing_support::EndProcessGroup(pid, 0);
    end.error_output = "(killed after " + std::to_string(time_limit_ms) + " ms)";
    return end;
  }
  end.exited = process_end->exited;
  end.exit_code = process_end->exit_code;
  end.signal_number = process_end->signal_number;
  end.error_output = testing_support::ReadTextFile(error_path);
  return end;
}

}  // namespace capture_testing
