// The start-up benchmark: how long the real program takes from its start to
// the last byte of its welcome page on a pseudo-terminal, side by side in one
// run: a terminal that never answers the start-up queries, one that answers
// at once as xterm does, and a terminal type that is asked nothing (the
// program's own start-up without queries). Runs are taken in turns, so the
// three meet the same load; the medians and their differences are printed.
// Usage: bench-terminal-start PROGRAM [RUNS]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Scenario {
  const char* name;
  const char* term;
  const char* locale;
  bool answers;  // answers every query as Debian's xterm does
};

// Never answering: xterm's name in the C locale, so that everything is asked. Answering: the same, answered.
// Asked nothing: the Linux console's name in a UTF-8 locale, where the program knows all it would ask.
const Scenario kScenarios[] = {
    {"silent", "xterm-256color", "C", false},
    {"answering", "xterm-256color", "C", true},
    {"unasked", "linux", "C.UTF-8", false},
};

// What Debian's xterm answers to each query the program sends, found in what it wrote so far from `at` on.
std::string AnswersTo(const std::string& written, size_t& at) {
  std::string answers;
  for (;;) {
    const size_t escape = written.find('\x1b', at);
    if (escape == std::string::npos || escape + 1 >= written.size()) return answers;
    const char kind = written[escape + 1];
    size_t end = std::string::npos;
    if (kind == 'P') {
      end = written.find("\x1b\\", escape + 2);
      if (end == std::string::npos) return answers;
      const std::string body = written.substr(escape + 2, end - escape - 2);
      if (body == "$qm") answers += "\x1bP1$r0;38:2::1:2:3m\x1b\\";
      end += 2;
    } else if (kind == '[') {
      end = escape + 2;
      while (end < written.size() && !(written[end] >= 0x40 && written[end] <= 0x7E)) ++end;
      if (end >= written.size()) return answers;
      const std::string parameters = written.substr(escape + 2, end - escape - 2);
      const char final_byte = written[end];
      if (final_byte == 'c' && parameters.empty()) answers += "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
      if (final_byte == 'n' && parameters == "6") answers += "\x1b[1;2R";
      if (final_byte == 'p' && !parameters.empty() && parameters[0] == '?' && parameters.back() == '$') {
        const std::string mode = parameters.substr(1, parameters.size() - 2);
        answers += "\x1b[?" + mode + (mode == "1034" ? ";1$y" : mode == "2026" ? ";0$y" : ";2$y");
      }
      ++end;
    } else {
      end = escape + 2;
    }
    at = end;
  }
}

// Starts `program` on a new pseudo-terminal as its controlling terminal; returns its process id and the far end.
pid_t StartOnTerminal(const std::string& program, const Scenario& scenario, int& controller_fd) {
  controller_fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (controller_fd < 0 || grantpt(controller_fd) != 0 || unlockpt(controller_fd) != 0) return -1;
  const std::string terminal_path = ptsname(controller_fd);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  const int terminal_fd = open(terminal_path.c_str(), O_RDWR);
  ioctl(terminal_fd, TIOCSCTTY, 0);
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 30;
  ioctl(terminal_fd, TIOCSWINSZ, &size);
  for (int fd = 0; fd < 3; ++fd) dup2(terminal_fd, fd);
  close(terminal_fd);
  close(controller_fd);
  const std::string term = std::string("TERM=") + scenario.term;
  const std::string locale = std::string("LANG=") + scenario.locale;
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  char* const environment[] = {const_cast<char*>(term.c_str()), const_cast<char*>(locale.c_str()),
                               const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
  execve(program.c_str(), arguments, environment);
  _exit(127);
}

// One start: the milliseconds from the start to the end of the welcome page's frame, or -1.
double MeasureStart(const std::string& program, const Scenario& scenario) {
  int controller_fd = -1;
  const auto started = Clock::now();
  const pid_t pid = StartOnTerminal(program, scenario, controller_fd);
  if (pid < 0) return -1;
  std::string written;
  size_t answered_up_to = 0;
  double page_ms = -1;
  const auto give_up = started + std::chrono::seconds(10);
  while (page_ms < 0 && Clock::now() < give_up) {
    pollfd readable{controller_fd, POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t count = read(controller_fd, buffer, sizeof buffer);
    if (count <= 0) break;
    written.append(buffer, static_cast<size_t>(count));
    if (scenario.answers) {
      const std::string answers = AnswersTo(written, answered_up_to);
      if (!answers.empty() && write(controller_fd, answers.data(), answers.size()) < 0) break;
    }
    // The page's frame ends by showing the cursor at the menu's prompt.
    const size_t last_line = written.find("Exit this program");
    if (last_line != std::string::npos && written.find("\x1b[?25h", last_line) != std::string::npos) {
      page_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }
  }
  // 5 ends the program through its farewell; whatever it writes meanwhile is read so that it never blocks.
  if (write(controller_fd, "5", 1) != 1) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    char buffer[65536];
    pollfd readable{controller_fd, POLLIN, 0};
    if (poll(&readable, 1, 10) > 0 && read(controller_fd, buffer, sizeof buffer) <= 0) break;
    if (Clock::now() > give_up + std::chrono::seconds(5)) kill(pid, SIGKILL);
  }
  waitpid(pid, &status, 0);
  close(controller_fd);
  return page_ms;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argument_count, char** arguments) {
  if (argument_count < 2) {
    std::fprintf(stderr, "usage: bench-terminal-start PROGRAM [RUNS]\n");
    return 2;
  }
  const std::string program = arguments[1];
  const int runs = argument_count > 2 ? std::max(1, std::atoi(arguments[2])) : 15;
  std::vector<std::vector<double>> times(std::size(kScenarios));
  for (int run = 0; run < runs; ++run) {
    for (size_t scenario = 0; scenario < std::size(kScenarios); ++scenario) {
      const double ms = MeasureStart(program, kScenarios[scenario]);
      if (ms < 0) {
        std::fprintf(stderr, "no welcome page in scenario %s\n", kScenarios[scenario].name);
        return 1;
      }
      times[scenario].push_back(ms);
    }
  }
  std::printf("%-10s %-16s %-8s %12s %12s %12s\n", "terminal", "TERM", "LANG", "median ms", "min ms", "max ms");
  std::vector<double> medians;
  for (size_t scenario = 0; scenario < std::size(kScenarios); ++scenario) {
    const auto& measured = times[scenario];
    medians.push_back(Median(measured));
    std::printf("%-10s %-16s %-8s %12.2f %12.2f %12.2f\n", kScenarios[scenario].name, kScenarios[scenario].term,
                kScenarios[scenario].locale, medians.back(), *std::min_element(measured.begin(), measured.end()),
                *std::max_element(measured.begin(), measured.end()));
  }
  const double silent_added = medians[0] - medians[2];
  const double answering_added = medians[1] - medians[2];
  std::printf("the queries add %.2f ms on a terminal that never answers, %.2f ms on one that answers (%d runs each)\n",
              silent_added, answering_added, runs);
  std::printf("targets: added <= 100 ms never answering, <= 10 ms answering; the welcome page within 150 ms\n");
  std::printf("figure terminal-start-silent-ms %.2f\n", medians[0]);
  std::printf("figure terminal-start-answering-ms %.2f\n", medians[1]);
  std::printf("figure terminal-start-unasked-ms %.2f\n", medians[2]);
  std::printf("figure terminal-start-silent-added-ms %.2f\n", silent_added);
  std::printf("figure terminal-start-answering-added-ms %.2f\n", answering_added);
  return 0;
}
