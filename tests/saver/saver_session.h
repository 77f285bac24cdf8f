// xscreensaver 6 for one test on a private X server, run as the unprivileged
// user with a home of its own whose ~/.xscreensaver runs one given saver,
// and the savers it starts, found by their command line.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/screenshot.h"
#include "tests/support/test_user.h"
#include "tests/support/x_server.h"

namespace saver_e2e {

using testing_support::Screenshot;
using testing_support::ScreenSize;

class SaverSession {
 public:
  // Starts Xvfb with one screen of each size and xscreensaver, whose one program is `saver_program` (a path, copied
  // where the user can run it) with `saver_arguments`; Running() tells whether xscreensaver answers.
  SaverSession(const std::string& saver_program, const std::vector<std::string>& saver_arguments,
               const std::vector<ScreenSize>& screens = {{1024, 768}});
  // The same on Xorg with the dummy video driver, one screen with `desk`'s monitors side by side.
  SaverSession(const std::string& saver_program, const std::vector<std::string>& saver_arguments,
               const testing_support::SideBySideMonitors& desk);
  // Ends xscreensaver, its savers and the X server, and removes the session's folder.
  ~SaverSession();
  SaverSession(const SaverSession&) = delete;
  SaverSession& operator=(const SaverSession&) = delete;

  bool Running() const;
  // What xscreensaver wrote (it runs with -verbose), for failure messages.
  std::string DaemonLog() const;
  const testing_support::XServer& Server() const { return server_; }

  // Blanks the screens now, as after the idle timeout (xscreensaver-command -activate).
  bool Activate() const;
  // Unblanks them, as user input would (xscreensaver-command -deactivate).
  bool Deactivate() const;
  // The savers running now, in the order of their process ids.
  std::vector<pid_t> RunningSavers() const;
  // Waits until `count` savers run; returns them, or what runs after `timeout_ms`.
  std::vector<pid_t> WaitForSavers(size_t count, int timeout_ms = 8000) const;
  // The screen number a saver draws on (from its DISPLAY), or -1.
  int ScreenOf(pid_t saver) const;

  // Every process the session runs now, the savers included (for tests of the teardown).
  std::vector<pid_t> Processes() const;
  // The session's private folder (the user's home, logs, the copied saver); gone after the teardown.
  const std::string& Folder() const { return folder_; }

 private:
  void Start(const std::string& saver_program, const std::vector<std::string>& saver_arguments);
  bool Command(const std::string& option) const;
  std::vector<std::string> UserEnvironment() const;
  void RememberGroupsOf(const std::vector<pid_t>& processes) const;

  testing_support::UserIdentity user_;
  testing_support::XServer server_;
  std::string folder_;
  std::string saver_path_;
  pid_t daemon_pid_ = -1;
  // xscreensaver's group, and each group xscreensaver-gfx made for its savers (a new one each blanking).
  mutable std::vector<pid_t> groups_;
};

}  // namespace saver_e2e
