// posix_openpt and a poll loop; the answering thread keeps each answer with
// the time it falls due and types it then, as a slow terminal or link would.
#include "tests/terminal/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <utility>

namespace terminal_testing {
namespace {

using Clock = std::chrono::steady_clock;

// The descriptor does not block, so a write may take only part of the bytes, or none. The rest
// goes out as room appears; after a second without room it is dropped without a report.
void WriteAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<size_t>(count);
    } else {
      pollfd writable{fd, POLLOUT, 0};
      if (poll(&writable, 1, 1000) <= 0) return;
    }
  }
}

}  // namespace

PseudoTerminal::PseudoTerminal(int columns, int rows) {
  controller_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  // The far end can be opened only once it is granted and unlocked. Returning here leaves
  // terminal_fd_ at -1, so Ready() is false.
  if (controller_fd_ < 0 || grantpt(controller_fd_) != 0 || unlockpt(controller_fd_) != 0) return;
  terminal_fd_ = open(ptsname(controller_fd_), O_RDWR | O_NOCTTY | O_NONBLOCK);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(terminal_fd_, TIOCSWINSZ, &size);
}

// Closes the test's end alone, since the display owns the other.
PseudoTerminal::~PseudoTerminal() {
  if (controller_fd_ >= 0) close(controller_fd_);
}

// The limit counts from the start, not from this call: with 100 bytes read before and 150 asked
// for, it waits for 50 more. The time limit applies to each wait, and a timeout or hang-up returns
// what has come so far.
std::string PseudoTerminal::ReadUpTo(uint64_t written_in_all) {
  std::string bytes;
  char buffer[65536];
  while (read_in_all_ < written_in_all) {
    pollfd readable{controller_fd_, POLLIN, 0};
    if (poll(&readable, 1, kReadLimitMs) <= 0) break;
    const ssize_t count = read(controller_fd_, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<size_t>(count));
    read_in_all_ += static_cast<uint64_t>(count);
  }
  return bytes;
}

void PseudoTerminal::Type(const std::string& bytes) {
  ASSERT_EQ(write(controller_fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  pollfd readable{terminal_fd_, POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, kReadLimitMs), 1) << "the typed bytes never arrived";
}

int PseudoTerminal::UnreadByTheDisplay() const {
  int count = 0;
  if (terminal_fd_ >= 0 && ioctl(terminal_fd_, FIONREAD, &count) != 0) return -1;
  return count;
}

void PseudoTerminal::HangUp() {
  close(controller_fd_);
  // Keeps the destructor from closing the same number again, which may by then belong to another
  // file.
  controller_fd_ = -1;
}

AnsweringTerminal::AnsweringTerminal(PseudoTerminal& pty, const ModelAnswers& answers, int answer_delay_ms, int columns,
                                     int rows)
    : pty_(pty), model_(columns, rows), answer_delay_ms_(answer_delay_ms) {
  model_.AnswerAs(answers);
  // Started last, so the thread finds the model and its answers set up without needing the lock.
  thread_ = std::thread([this] { Run(); });
}

AnsweringTerminal::~AnsweringTerminal() {
  stop_ = true;
  thread_.join();
}

// Only queues the keys; Run() writes them, so they cannot land in the middle of an answer.
void AnsweringTerminal::Type(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  to_type_ += bytes;
}

void AnsweringTerminal::CatchUp(uint64_t written_in_all) {
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < give_up) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (taken_ >= written_in_all && !answers_waiting_ && to_type_.empty()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Marks the test failed but does not stop it; the caller goes on.
  ADD_FAILURE() << "the terminal did not take all the display wrote";
}

std::string AnsweringTerminal::ScreenText() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text;
  for (int row = 0; row < model_.Rows(); ++row) text += model_.RowText(row);
  return text;
}

void AnsweringTerminal::Run() {
  std::deque<std::pair<Clock::time_point, std::string>> answers;
  char buffer[65536];
  while (!stop_) {
    std::string typed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Empties the queue under the lock but writes after releasing it, as WriteAll may wait for
      // room.
      typed.swap(to_type_);
    }
    if (!typed.empty()) WriteAll(pty_.ControllerFd(), typed);
    // The delay is the same for all, so the front is due first: at 50 ms, queries at 0 and 20 fall
    // due at 50 and 70.
    while (!answers.empty() && answers.front().first <= Clock::now()) {
      WriteAll(pty_.ControllerFd(), answers.front().second);
      answers.pop_front();
    }
    pollfd readable{pty_.ControllerFd(), POLLIN, 0};
    // The short wait lets queued keys and due answers go out even while the display is silent.
    if (poll(&readable, 1, 1) > 0) {
      const ssize_t count = read(pty_.ControllerFd(), buffer, sizeof buffer);
      if (count > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        model_.Apply(std::string_view(buffer, static_cast<size_t>(count)));
        taken_ += static_cast<uint64_t>(count);
        std::string answer = model_.TakeAnswers();
        if (!answer.empty()) {
          answers.emplace_back(Clock::now() + std::chrono::milliseconds(answer_delay_ms_), std::move(answer));
          // Set under the same lock as taken_, so CatchUp() cannot see the query counted without
          // its answer pending.
          answers_waiting_ = true;
        }
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    answers_waiting_ = !answers.empty();
  }
}

}  // namespace terminal_testing
