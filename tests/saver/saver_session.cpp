// xscreensaver behind SaverSession. xscreensaver runs its savers only for an
// unprivileged user (as root it just blanks the screen), passes each saver
// its window in $XSCREENSAVER_WINDOW and DISPLAY ":N.<screen>", and starts
// one saver a screen. Every wait is a loop on a condition with a timeout.
#include "tests/saver/saver_session.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/child_processes.h"

namespace saver_e2e {
namespace {

using testing_support::Launch;
using testing_support::WaitFor;

// The settings that make a test's run deterministic: this one saver only, never blanking by itself,
// and nothing between the command and the saver (no splash, fade or lock).
std::string SettingsText(const std::string& saver_command) {
  return "# Written by the test harness.\n"
         "mode:\t\tone\n"
         "selected:\t0\n"
         "timeout:\t8:00:00\n"
         "cycle:\t\t0\n"
         "lock:\t\tFalse\n"
         "splash:\t\tFalse\n"
         "fade:\t\tFalse\n"
         "unfade:\t\tFalse\n"
         "dpmsEnabled:\tFalse\n"
         "programs:\t" +
         saver_command + " \\n\n";
}

}  // namespace

SaverSession::SaverSession(const std::string& saver_program, const std::vector<std::string>& saver_arguments,
                           const std::vector<ScreenSize>& screens)
    : user_(testing_support::UnprivilegedUser()), server_(screens) {
  Start(saver_program, saver_arguments);
}

SaverSession::SaverSession(const std::string& saver_program, const std::vector<std::string>& saver_arguments,
                           const testing_support::SideBySideMonitors& desk)
    : user_(testing_support::UnprivilegedUser()), server_(desk) {
  Start(saver_program, saver_arguments);
}

void SaverSession::Start(const std::string& saver_program, const std::vector<std::string>& saver_arguments) {
  // xscreensaver-gfx leaves its savers to the init process when it ends; the test takes them instead.
  testing_support::AdoptOrphans();
  if (!server_.Running()) return;
  folder_ = testing_support::MakeFolderFor(user_, "dazzle-saver-", 0700);
  if (folder_.empty()) return;
  saver_path_ = testing_support::ProgramForUser(saver_program, folder_);
  if (saver_path_.empty()) return;
  std::string command = saver_path_;
  for (const std::string& argument : saver_arguments) command += " " + argument;
  if (!testing_support::WriteTextFile(folder_ + "/.xscreensaver", SettingsText(command))) return;

  Launch launch;
  launch.arguments = {"xscreensaver", "-no-splash", "-verbose"};
  launch.environment = UserEnvironment();
  launch.user = user_;
  launch.working_folder = folder_;
  launch.error_path = folder_ + "/xscreensaver.log";
  daemon_pid_ = testing_support::StartProcess(launch);
  if (daemon_pid_ <= 0) return;
  groups_.push_back(daemon_pid_);
  // Ready once it answers a command; one sent earlier finds "no screensaver running".
  WaitFor([this] { return testing_support::ProcessEnded(daemon_pid_) || Command("-version"); }, 15000);
}

SaverSession::~SaverSession() {
  if (Running()) Command("-exit");
  RememberGroupsOf(Processes());
  // Savers that xscreensaver-gfx ended or left behind are this process's adopted children by now; ending the
  // groups reaps them too.
  testing_support::EndProcessGroups(groups_);
  testing_support::RemoveFolder(folder_);
}

void SaverSession::RememberGroupsOf(const std::vector<pid_t>& processes) const {
  for (pid_t pid : processes) {
    const pid_t group = getpgid(pid);
    if (group > 0 && std::find(groups_.begin(), groups_.end(), group) == groups_.end()) groups_.push_back(group);
  }
}

std::vector<std::string> SaverSession::UserEnvironment() const {
  return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder_, "DISPLAY=" + server_.DisplayName()};
}

bool SaverSession::Command(const std::string& option) const {
  Launch launch;
  launch.arguments = {"xscreensaver-command", option};
  launch.environment = UserEnvironment();
  launch.user = user_;
  launch.working_folder = folder_;
  const testing_support::ToolResult result = testing_support::RunTool(launch, 10000);
  return result.ended && result.exit_code == 0;
}

bool SaverSession::Running() const {
  return daemon_pid_ > 0 && !testing_support::ProcessEnded(daemon_pid_) && Command("-version");
}

std::string SaverSession::DaemonLog() const { return testing_support::ReadTextFile(folder_ + "/xscreensaver.log"); }

bool SaverSession::Activate() const { return Command("-activate"); }

bool SaverSession::Deactivate() const { return Command("-deactivate"); }

std::vector<pid_t> SaverSession::RunningSavers() const {
  if (saver_path_.empty()) return {};
  const std::vector<pid_t> savers = testing_support::ProcessesRunning(saver_path_);
  RememberGroupsOf(savers);
  return savers;
}

std::vector<pid_t> SaverSession::WaitForSavers(size_t count, int timeout_ms) const {
  std::vector<pid_t> savers;
  WaitFor([&] { return (savers = RunningSavers()).size() >= count; }, timeout_ms);
  return savers;
}

int SaverSession::ScreenOf(pid_t saver) const {
  const std::string wanted = "DISPLAY=" + server_.DisplayName() + ".";
  for (const std::string& entry : testing_support::EnvironmentOf(saver)) {
    if (entry.rfind(wanted, 0) == 0) return std::atoi(entry.c_str() + wanted.size());
  }
  return -1;
}

std::vector<pid_t> SaverSession::Processes() const {
  // xscreensaver-gfx, xscreensaver's child, leads a group of its own with the savers in it.
  if (daemon_pid_ > 0) RememberGroupsOf(testing_support::ChildrenOf(daemon_pid_));
  RememberGroupsOf(RunningSavers());
  return testing_support::ProcessesInGroups(groups_);
}

}  // namespace saver_e2e
