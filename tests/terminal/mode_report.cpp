// A test tool that asks a terminal for the state of xterm's modes for ESC
// before Meta and Alt keys (DECRQM 1036 and 1039) and writes what it answered,
// so that a test can see what a program left behind in a real xterm.
// Usage: terminal-mode-report OUTPUT-FILE [TERMINAL-DEVICE]   (default /dev/tty)
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "platform/display/terminal/key_decoder.h"
#include "platform/display/terminal/terminal_query.h"

namespace {

// The digits are the values with which a terminal itself reports a mode's state. "none" sets a
// mode that got no answer apart from "0", where the terminal did answer but does not know the
// mode.
const char* StateName(platform::ModeState state) {
  switch (state) {
    case platform::ModeState::kNotAsked:
      return "none";
    case platform::ModeState::kNotRecognized:
      return "0";
    case platform::ModeState::kSet:
      return "1";
    case platform::ModeState::kReset:
      return "2";
    case platform::ModeState::kPermanentlySet:
      return "3";
    case platform::ModeState::kPermanentlyReset:
      return "4";
  }
  return "?";
}

}  // namespace

// Returns 0 when all answers came, 1 when the waiting ended without them, and 2 on wrong usage or
// when the terminal or the output file cannot be used. With 1 the output file is still written.
int main(int argument_count, char** arguments) {
  if (argument_count < 2 || argument_count > 3) {
    std::fprintf(stderr, "usage: terminal-mode-report OUTPUT-FILE [TERMINAL-DEVICE]\n");
    return 2;
  }
  // O_NOCTTY keeps a terminal device named on the command line from becoming this process's
  // controlling terminal.
  const int tty_fd = open(argument_count == 3 ? arguments[2] : "/dev/tty", O_RDWR | O_NOCTTY);
  termios found{};
  if (tty_fd < 0 || tcgetattr(tty_fd, &found) != 0) return 2;
  termios raw = found;
  // The answers do not end in a newline, so in line mode read() would not return them, and the
  // terminal would echo them on the screen.
  cfmakeraw(&raw);
  tcsetattr(tty_fd, TCSANOW, &raw);
  // The attributes query goes last. A terminal answers in order, so when that answer arrives, any
  // answer about the modes has arrived before it.
  const std::string queries = "\x1b[?1036$p\x1b[?1039$p\x1b[c";
  if (write(tty_fd, queries.data(), queries.size()) != static_cast<ssize_t>(queries.size())) return 2;

  platform::KeyDecoder decoder;
  platform::TerminalAnswers answers;
  std::vector<platform::TerminalEvent> events;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!answers.complete && std::chrono::steady_clock::now() < give_up) {
    pollfd readable{tty_fd, POLLIN, 0};
    // Waking every 100 ms lets the loop look at its three-second limit even when the terminal
    // stays silent.
    if (poll(&readable, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t count = read(tty_fd, buffer, sizeof buffer);
    if (count <= 0) break;
    // The time given is always 0, so the decoder's wait never runs out and an answer split between
    // two reads is put together.
    decoder.Feed(std::string_view(buffer, static_cast<size_t>(count)), 0);
    events.clear();
    decoder.DecodeEvents(0, events);
    for (const platform::TerminalEvent& event : events) {
      if (const auto* report = std::get_if<platform::TerminalReport>(&event)) platform::TakeAnswer(*report, answers);
    }
  }
  tcsetattr(tty_fd, TCSANOW, &found);
  close(tty_fd);
  FILE* output = std::fopen(arguments[1], "w");
  if (output == nullptr) return 2;
  std::fprintf(output, "1036=%s 1039=%s\n", StateName(answers.meta_sends_escape), StateName(answers.alt_sends_escape));
  std::fclose(output);
  return answers.complete ? 0 : 1;
}
