// WAYLAND_DISPLAY naming a socket that is no compositor: one that stays
// silent, sends random bytes, answers as a web server would, or closes at once.
// The program says which socket and what it did, in one line on standard
// error, then opens its window on X11 when DISPLAY is set too, else shows in
// the terminal when it has one, else ends with exit code 1.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_processes.h"
#include "tests/support/test_user.h"
#include "tests/support/x_server.h"
#include "tests/terminal/tmux_session.h"

namespace wayland_e2e {
namespace {

using terminal_testing::PaneOptions;
using terminal_testing::TmuxSession;

// These tests run the real program against a socket listener living in the test process, then
// judge it by its standard error, its exit code and the screen it falls back to. Each test builds
// a FakeCompositor, whose constructor binds the socket and starts one thread, and passes its path
// in WAYLAND_DISPLAY; the thread then treats clients as the chosen Behaviour says. The
// parameterised tests draw on the case list at the end, which pairs a behaviour with the words
// expected for it. Standard error goes to a file beside the socket, so that file must be gone
// before the destructor can remove the folder.
enum class Behaviour { kSilent, kRandomBytes, kHttpAnswer, kAcceptAndClose };

struct FakeSocketCase {
  const char* name;
  Behaviour behaviour;
  const char* what_it_did;  // the words the program finds for it
};

// GoogleTest finds this by argument-dependent lookup; without it, failure output would show the
// parameter as raw bytes.
void PrintTo(const FakeSocketCase& socket_case, std::ostream* out) { *out << socket_case.name; }

// A listener on a Unix socket of its own folder that treats every client the way `behaviour` says, until destroyed.
class FakeCompositor {
 public:
  // A failed step returns early and leaves the thread unstarted, which is what Listening()
  // reports. Members set up to then stay set, so the destructor removes just what was made.
  explicit FakeCompositor(Behaviour behaviour) : behaviour_(behaviour) {
    char folder[] = "/tmp/dazzle-fake-compositor-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    path_ = folder_ + "/wayland-fake";
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the one byte held back keep the path terminated. It has 47
    // characters, well below the 108 that Linux allows.
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0) {
      return;
    }
    // Started last, in the constructor's body, because Serve() uses the listener and also
    // clients_, which is declared after the thread.
    serving_ = std::thread([this] { Serve(); });
  }

  // The join must come before the closing: Serve() uses listener_ and clients_ without a lock. The
  // socket file goes before the folder, since rmdir takes only an empty one.
  ~FakeCompositor() {
    stop_ = true;
    if (serving_.joinable()) serving_.join();
    for (const int client : clients_) close(client);
    if (listener_ >= 0) close(listener_);
    if (!path_.empty()) unlink(path_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
  }

  bool Listening() const { return serving_.joinable(); }
  // The socket's path, for WAYLAND_DISPLAY.
  const std::string& Path() const { return path_; }

 private:
  void Serve() {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 bytes_source(21);
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      // The 50 ms limit lets the loop look at stop_ again when no client comes; a wait without
      // limit would hang the destructor's join.
      if (poll(&waiting, 1, 50) <= 0) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string answer;
      switch (behaviour_) {
        case Behaviour::kSilent:
          break;
        case Behaviour::kRandomBytes:
          for (int count = 0; count < 4096; ++count) answer += static_cast<char>(bytes_source());
          break;
        case Behaviour::kHttpAnswer:
          answer = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nBad Request";
          break;
        case Behaviour::kAcceptAndClose:
          close(client);
          // Goes on with the while loop, past the push_back: a descriptor closed here must not be
          // closed again by the destructor, when its number may belong to another file.
          continue;
      }
      // MSG_NOSIGNAL matters when the client has already hung up: SIGPIPE would otherwise end the
      // whole test process.
      if (!answer.empty()) static_cast<void>(send(client, answer.data(), answer.size(), MSG_NOSIGNAL));
      clients_.push_back(client);  // kept open: a server that answered and waits for more
    }
  }

  Behaviour behaviour_;
  std::string folder_;
  std::string path_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread serving_;
  // Filled by the serving thread alone and read by the destructor after the join, hence no mutex.
  std::vector<int> clients_;
};

// The pane's rows that hold anything, for failure messages.
std::string PaneText(const terminal_testing::PaneCapture& capture) {
  std::string text;
  for (size_t row = 0; row < capture.rows.size(); ++row) {
    std::string line = capture.RowText(static_cast<int>(row));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) text += line + "\n";
  }
  return text;
}

class FakeCompositorSocket : public ::testing::TestWithParam<FakeSocketCase> {};

TEST_P(FakeCompositorSocket, WithoutATerminalTheProgramSaysSoInOneLineAndEndsWithExitCode1) {
  FakeCompositor compositor(GetParam().behaviour);
  ASSERT_TRUE(compositor.Listening());
  const std::string errors_path = compositor.Path() + "-errors";
  testing_support::Launch launch;
  // setsid: no controlling terminal, so the program has no screen at all.
  launch.arguments = {"setsid", "--wait", DAZZLE_BEADS_BINARY};
  // No DISPLAY here, so X11 is no way out either.
  launch.environment = {"PATH=/usr/bin:/bin", "WAYLAND_DISPLAY=" + compositor.Path()};
  launch.error_path = errors_path;
  const pid_t program = testing_support::StartProcess(launch);
  ASSERT_GT(program, 0);
  std::optional<testing_support::ProcessEnd> end;
  // The lambda stores the end as it tests for it, because a process can be reaped only once.
  TmuxSession::WaitFor([&] { return (end = testing_support::ReapIfEnded(program)).has_value(); }, 10000);
  if (!end) testing_support::EndProcessGroup(program);
  const std::string errors = testing_support::ReadTextFile(errors_path);
  unlink(errors_path.c_str());
  // Checked only after the process group and the errors file are dealt with, as a failing ASSERT
  // leaves the test at once.
  ASSERT_TRUE(end) << "the program kept waiting on the socket";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  // With --wait, setsid passes on the program's own exit code.
  EXPECT_EQ(end->exit_code, 1);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  // A search rather than a comparison, since the line may go on after these words: "it did not
  // answer" is followed by " within 1000 ms" for the silent socket.
  EXPECT_NE(errors.find("dazzle-beads: cannot start: no window (wayland: " + compositor.Path() +
                        " is no Wayland compositor: " + GetParam().what_it_did),
            std::string::npos)
      << errors;
}

TEST_P(FakeCompositorSocket, WithATerminalTheProgramSaysSoAndShowsInTheTerminal) {
  FakeCompositor compositor(GetParam().behaviour);
  ASSERT_TRUE(compositor.Listening());
  PaneOptions options;
  options.columns = 200;  // the line about the socket on one row
  options.program = "/usr/bin/env";
  const std::string errors_path = compositor.Path() + "-errors";
  options.arguments = "WAYLAND_DISPLAY=" + compositor.Path() + " " + DAZZLE_BEADS_BINARY + " 2>" + errors_path;
  TmuxSession session(options);
  // Captures the pane afresh on each call and needs the whole title on one row.
  const auto welcome_shown = [&] {
    const terminal_testing::PaneCapture capture = session.Capture();
    for (size_t row = 0; row < capture.rows.size(); ++row) {
      if (capture.RowText(static_cast<int>(row)).find("Welcome to \"Dazzle Beads\"") != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(TmuxSession::WaitFor(welcome_shown, 10000))
      << "no welcome page in the terminal: " << PaneText(session.Capture());
  session.SendKey("5");
  int exit_code = -1;
  ASSERT_TRUE(session.WaitForExit(10000, exit_code)) << "the program did not end";
  EXPECT_EQ(exit_code, 0);
  // Standard error had the one line before the page took the terminal.
  const std::string errors = testing_support::ReadTextFile(errors_path);
  unlink(errors_path.c_str());
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  // rfind with position 0 can match only at the very start, so 0 means that the line begins with
  // this text.
  EXPECT_EQ(errors.rfind("dazzle-beads: no window (wayland: " + compositor.Path() +
                             " is no Wayland compositor: " + GetParam().what_it_did,
                         0),
            0u)
      << errors;
  EXPECT_NE(errors.find("); the show runs in the terminal\n"), std::string::npos) << errors;
}

// With DISPLAY set beside it, the window opens on X11 instead, after the one line.
TEST(FakeCompositorBesideX11, TheWindowOpensOnX11AfterOneLineAboutTheSocket) {
  FakeCompositor compositor(Behaviour::kSilent);
  ASSERT_TRUE(compositor.Listening());
  testing_support::XServer x_server({{1024, 768}});
  ASSERT_TRUE(x_server.Running()) << "Xvfb did not start";
  const std::string errors_path = compositor.Path() + "-errors";
  testing_support::Launch launch;
  launch.arguments = {"setsid", "--wait", DAZZLE_BEADS_BINARY};
  launch.environment = {"PATH=/usr/bin:/bin", "WAYLAND_DISPLAY=" + compositor.Path(),
                        "DISPLAY=" + x_server.DisplayName(), "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
  launch.error_path = errors_path;
  const pid_t program = testing_support::StartProcess(launch);
  ASSERT_GT(program, 0);
  // 0 stands for no window. The test then sends no key, but still ends the program and reads its
  // errors before it fails.
  const unsigned long window = x_server.FindWindow("Dazzle Beads");
  if (window != 0) {
    x_server.Focus(window);
    x_server.Key("5");
  }
  std::optional<testing_support::ProcessEnd> end;
  TmuxSession::WaitFor([&] { return (end = testing_support::ReapIfEnded(program)).has_value(); }, 10000);
  if (!end) testing_support::EndProcessGroup(program);
  const std::string errors = testing_support::ReadTextFile(errors_path);
  unlink(errors_path.c_str());
  EXPECT_NE(window, 0u) << "no window on X11: " << errors;
  ASSERT_TRUE(end) << "the program did not end after the farewell";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, 0);
  EXPECT_EQ(errors, "dazzle-beads: wayland: " + compositor.Path() +
                        " is no Wayland compositor: it did not answer within 1000 ms\n");
}

// Four cases for two tests make eight runs. The names become part of the test names, where
// GoogleTest accepts no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Sockets, FakeCompositorSocket,
    ::testing::Values(FakeSocketCase{"Silent", Behaviour::kSilent, "it did not answer"},
                      FakeSocketCase{"RandomBytes", Behaviour::kRandomBytes, "it sent what is no Wayland answer"},
                      FakeSocketCase{"HttpAnswer", Behaviour::kHttpAnswer, "it sent what is no Wayland answer"},
                      FakeSocketCase{"AcceptAndClose", Behaviour::kAcceptAndClose, "it closed the connection"}),
    [](const ::testing::TestParamInfo<FakeSocketCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wayland_e2e
