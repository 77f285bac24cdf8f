// tmux driving for the end-to-end tests. Every session has its own server
// socket and its own folder, so tests run side by side without meeting.
#include "tests/terminal/tmux_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/shell_quoting.h"
#include "tests/terminal/program_environment.h"

#ifndef DAZZLE_BEADS_BINARY
#error "DAZZLE_BEADS_BINARY must name the program under test"
#endif

namespace terminal_testing {
namespace {

std::string Quoted(const std::string& text) { return testing_support::ShellQuoted(text); }

// Every character that is not a digit ends a number, and a field without digits counts as 0. So
// "38;5;208" gives 38, 5, 208, and an empty string gives a single 0, which ApplySgr takes as a
// reset.
std::vector<int> SgrNumbers(const std::string& parameters) {
  std::vector<int> numbers;
  int number = 0;
  for (char character : parameters) {
    if (character >= '0' && character <= '9') {
      number = number * 10 + (character - '0');
    } else {
      numbers.push_back(number);
      number = 0;
    }
  }
  numbers.push_back(number);
  return numbers;
}

// Changes only what the sequence names and leaves the rest of the pen as earlier sequences set it,
// because Capture hands in the same pen for the whole screen. Numbers without a branch here, such
// as 1 for bold, pass without effect.
void ApplySgr(const std::string& parameters, PaneCell& pen) {
  const std::vector<int> numbers = SgrNumbers(parameters);
  for (size_t at = 0; at < numbers.size(); ++at) {
    const int number = numbers[at];
    if (number == 0) {
      pen = PaneCell{};
    } else if (number == 5) {
      pen.blink = true;
    } else if (number == 25) {
      pen.blink = false;
    } else if (number >= 30 && number <= 37) {
      pen.foreground = AnsiColour(number - 30);
    } else if (number >= 90 && number <= 97) {
      // The bright colours follow the eight plain ones: 90 becomes index 8 and 97 becomes 15.
      pen.foreground = AnsiColour(number - 90 + 8);
    } else if (number == 39) {
      pen.foreground = DefaultColour();
    } else if (number >= 40 && number <= 47) {
      pen.background = AnsiColour(number - 40);
    } else if (number >= 100 && number <= 107) {
      pen.background = AnsiColour(number - 100 + 8);
    } else if (number == 49) {
      pen.background = DefaultColour();
    } else if ((number == 38 || number == 48) && at + 1 < numbers.size()) {
      platform::TerminalColour colour;
      if (numbers[at + 1] == 5 && at + 2 < numbers.size()) {
        colour = platform::TerminalColour{platform::TerminalColour::Kind::kIndexed,
                                          static_cast<uint8_t>(numbers[at + 2]), 0, 0, 0};
        // Steps over the colour's own numbers, with the loop's increment passing the last one. In
        // 38;5;208 the position goes from 0 to 2 and then 3; without this the 5 would be read
        // again as a code and turn blinking on.
        at += 2;
      } else if (numbers[at + 1] == 2 && at + 4 < numbers.size()) {
        colour = RgbColour(numbers[at + 2], numbers[at + 3], numbers[at + 4]);
        at += 4;
      }
      (number == 38 ? pen.foreground : pen.background) = colour;
    }
  }
}

}  // namespace

// The command's exit status is dropped, so a command that fails silently and one that could not be
// started both give an empty string. pclose waits for the shell, so the command has ended when
// this returns.
std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  return output;
}

platform::TerminalColour DefaultColour() {
  // Index 255 lies outside the 0 to 15 that ApplySgr produces for the numbered ANSI colours, so a
  // test can tell the default from an explicit black, which is index 0.
  return platform::TerminalColour{platform::TerminalColour::Kind::kAnsi, 255, 0, 0, 0};
}

platform::TerminalColour RgbColour(int red, int green, int blue) {
  return platform::TerminalColour{platform::TerminalColour::Kind::kRgb, 0, static_cast<uint8_t>(red),
                                  static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

platform::TerminalColour AnsiColour(int number) {
  return platform::TerminalColour{platform::TerminalColour::Kind::kAnsi, static_cast<uint8_t>(number), 0, 0, 0};
}

// Cells that tmux left out contribute the space a new PaneCell holds. A glyph may be several bytes
// long, so a byte offset in the text is not always a column. A row outside the capture throws
// std::out_of_range.
std::string PaneCapture::RowText(int row) const {
  std::string text;
  for (const PaneCell& cell : rows.at(row)) text += cell.glyph;
  return text;
}

TmuxSession::TmuxSession(const PaneOptions& options) {
  static std::atomic<int> sessions_started{0};
  // The process id keeps test processes running at the same time apart, and the counter keeps the
  // sessions within one process apart.
  socket_name_ = "dazzle-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessions_started++);
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char directory_template[] = "/tmp/dazzle-e2e-XXXXXX";
  const char* made = mkdtemp(directory_template);
  if (made == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder";
    return;
  }
  directory_ = made;
  const std::string program = options.program.empty() ? DAZZLE_BEADS_BINARY : options.program;
  // The kernel keeps at most 15 characters of a program's name.
  program_name_ = program.substr(program.rfind('/') + 1).substr(0, 15);

  // The order of the script matters. The exit code is saved straight after the program, before
  // stty overwrites $?, but gets its final name only after the settings and after_program are
  // done. Whoever sees exit-code can therefore read the other files too. The inner shell writes
  // its own id and then uses exec, which keeps that id for the program.
  std::ostringstream script;
  script << "#!/bin/sh\n"
         << "cd " << Quoted(directory_) << "\n"
         << "ulimit -c 0\n"
         << "stty -g > stty-before\n"
         << options.before_program << "\n"
         << ProgramEnvironment(options.term, options.locale, options.true_colour ? "truecolor" : "")
         << " sh -c 'echo $$ > program-pid; exec \"$0\" \"$@\"' " << Quoted(program) << " " << options.arguments
         << " > standard-output\n"
         << "echo $? > exit-code.new\n"
         << "stty -g > stty-after\n"
         << options.after_program << "\n"
         << "mv exit-code.new exit-code\n"
         << "tmux -L " << Quoted(socket_name_)
         << " wait-for -S exited\n"
         // Keeps the pane open for the test to read; the hang-up of kill-server ends it,
         // also when the test ignored hang-ups for the program. A pane already gone
         // (the session was killed) needs no keeping, and a test that died without
         // killing its server leaves nothing behind for long.
         << "trap - HUP\n"
         << "[ -t 0 ] && exec sleep 300\n";
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before tmux starts it.
  std::ofstream(directory_ + "/run.sh") << script.str();

  const std::string colour_term = options.true_colour ? " -e COLORTERM=truecolor" : "";
  // /dev/null as the configuration keeps the user's own tmux settings out of the tests. The
  // session starts detached, so its size comes from -x and -y and not from a client's terminal.
  Tmux("-f /dev/null new-session -d -s main -x " + std::to_string(options.columns) + " -y " +
       std::to_string(options.rows) + colour_term + " " + Quoted("sh " + directory_ + "/run.sh"));
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  // Comes after kill-server because the pane's shell works in this folder. The folder's name is
  // empty when the constructor could not make one.
  if (!directory_.empty()) RunCommand("rm -rf " + Quoted(directory_));
}

// Error messages are discarded, so a call that fails looks like one that printed nothing. Callers
// must cope with an empty string.
std::string TmuxSession::Tmux(const std::string& arguments) const {
  return RunCommand("tmux -L " + Quoted(socket_name_) + " " + arguments + " 2>/dev/null");
}

PaneCapture TmuxSession::Capture() const {
  const std::string text = Tmux("capture-pane -p -e -N -t main");
  PaneCapture capture;
  // Lives outside the rows: colours set on one line carry on to the next until a sequence changes
  // them.
  PaneCell pen;
  std::vector<PaneCell> row;
  size_t at = 0;
  while (at < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte == 0x1B && at + 1 < text.size() && text[at + 1] == '[') {
      size_t end = at + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      // Only sequences ending in m change the pen; others are skipped whole. One cut off by the
      // end of the text is dropped, and the position moves past the end, which stops the loop.
      if (end < text.size() && text[end] == 'm') ApplySgr(text.substr(at + 2, end - at - 2), pen);
      at = end + 1;
    } else if (byte == '\n') {
      capture.rows.push_back(row);
      row.clear();
      ++at;
    } else {
      // The first byte of a UTF-8 character tells its length: 0xE2, which begins the box-drawing
      // characters, gives 3 bytes, and plain ASCII gives 1.
      size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      PaneCell cell = pen;
      cell.glyph = text.substr(at, length);
      row.push_back(cell);
      at += length;
    }
  }
  if (!row.empty()) capture.rows.push_back(row);
  // Cells never written come without their spaces; they show the terminal's default colours.
  const int width = std::atoi(Tmux("display -p -t main '#{pane_width}'").c_str());
  for (auto& captured_row : capture.rows) {
    // A fresh cell, not the pen, so the padding does not take on the last colour of the row. With
    // a width of 100, a row of 12 cells gets 88 of these.
    PaneCell left_out;
    left_out.captured = false;
    if (static_cast<int>(captured_row.size()) < width) captured_row.resize(static_cast<size_t>(width), left_out);
  }
  return capture;
}

PaneState TmuxSession::State() const {
  const std::string text = Tmux("display -p -t main '#{cursor_x},#{cursor_y},#{cursor_flag},#{alternate_on}'");
  PaneState state;
  int visible = 0;
  int alternate = 0;
  // Without a full answer, for example once the session is gone, the flags stay false; an empty
  // answer also leaves the cursor at -1, -1.
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &state.cursor_x, &state.cursor_y, &visible, &alternate) == 4) {
    state.cursor_visible = visible != 0;
    state.alternate_screen = alternate != 0;
  }
  return state;
}

void TmuxSession::SendKey(const std::string& key_name) const { Tmux("send-keys -t main " + Quoted(key_name)); }

void TmuxSession::Resize(int columns, int rows) const {
  Tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// The scratch folder stays until the destructor runs, so what the wrapper recorded can still be
// read afterwards.
void TmuxSession::KillSession() const { Tmux("kill-session -t main"); }

bool TmuxSession::WaitFor(const std::function<bool()>& condition, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Tested before the deadline, so the condition is checked at least once, even with a timeout
    // of 0.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

// A file that does not exist reads as empty, which the waiting methods take as not written yet.
std::string TmuxSession::ReadFile(const std::string& name) const {
  std::ifstream file(directory_ + "/" + name);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

bool TmuxSession::WaitForExit(int timeout_ms, int& exit_code) const {
  // Rounded up to whole seconds for the timeout command: 1500 ms becomes 2 s.
  const int seconds = (timeout_ms + 999) / 1000;
  RunCommand("timeout " + std::to_string(seconds) + " tmux -L " + Quoted(socket_name_) +
             " wait-for exited 2>/dev/null");
  // The file decides, not how the wait above ended. The wrapper renames it into place before it
  // signals, so a short look is enough. exit_code is left untouched when the file is not there.
  const bool ended = WaitFor([&] { return !ReadFile("exit-code").empty(); }, 100);
  if (ended) exit_code = std::atoi(ReadFile("exit-code").c_str());
  return ended;
}

int TmuxSession::ProgramPid() const {
  int pid = -1;
  WaitFor(
      [&] {
        const std::string text = ReadFile("program-pid");
        // The shell creates the file before echo fills it, so it can exist and still be empty.
        if (text.empty()) return false;
        pid = std::atoi(text.c_str());
        // The pid is written just before the program replaces the shell.
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        comm >> name;
        return name == program_name_;
      },
      5000);
  return pid;
}

std::string TmuxSession::SettingsBefore() const { return ReadFile("stty-before"); }
// Empty until the program has ended, so call WaitForExit before comparing it with SettingsBefore.
std::string TmuxSession::SettingsAfter() const { return ReadFile("stty-after"); }
std::string TmuxSession::StandardOutput() const { return ReadFile("standard-output"); }

char ProcessState(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return '?';
  // The name in parentheses may itself hold spaces or parentheses, so the search runs from the
  // end. In "812 (a) b) S 1" the last one is followed by a space and then the state, S.
  const size_t close = line.rfind(')');
  return close + 2 < line.size() ? line[close + 2] : '?';
}

bool ProcessAlive(int pid) {
  const char state = ProcessState(pid);
  // A zombie still has its entry in /proc until its parent collects it, but the program itself has
  // ended.
  return state != '?' && state != 'Z' && state != 'X';
}

}  // namespace terminal_testing
