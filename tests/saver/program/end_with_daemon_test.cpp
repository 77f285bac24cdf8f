// The saver's tie to the daemon that started it, in a forked child: the
// parent-death signal asked for, and the end at once when the parent noted at
// the start is no longer the parent.
#include "app/saver/end_with_daemon.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

struct ParentCase {
  const char* name;
  bool parent_gone;             // the parent noted at the start is not the parent now
  bool terminate_ignored;       // SIGTERM found ignored
  int signal_ending_the_child;  // 0: the child goes on, with this death signal asked for
  int death_signal_asked;
};

TEST(EndWithDaemon, AsksForTheParentDeathSignalAndEndsAtOnceWhenTheParentWentBefore) {
  const ParentCase cases[] = {
      {"parent still there", false, false, 0, SIGTERM},
      {"parent still there, SIGTERM ignored", false, true, 0, SIGKILL},
      {"parent gone before the request", true, false, SIGTERM, SIGTERM},
      {"parent gone before the request, SIGTERM ignored", true, true, SIGKILL, SIGKILL},
  };
  for (const ParentCase& parent : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (parent.terminate_ignored) signal(SIGTERM, SIG_IGN);
      EndWithDaemon(parent.parent_gone ? getppid() + 1 : getppid());
      int asked = 0;
      prctl(PR_GET_PDEATHSIG, &asked);
      _exit(asked == parent.death_signal_asked ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (parent.signal_ending_the_child == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << parent.name << ": status " << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == parent.signal_ending_the_child)
          << parent.name << ": status " << status;
    }
  }
}

}  // namespace
