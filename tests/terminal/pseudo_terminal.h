// Pseudo-terminals for the display's tests: the test holds the far end,
// reads what the display writes and types keys; or a thread holds it and
// plays a terminal that answers queries, at once or late.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tests/terminal/screen_model.h"

namespace terminal_testing {

class PseudoTerminal {
 public:
  PseudoTerminal(int columns, int rows);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ready() const { return controller_fd_ >= 0 && terminal_fd_ >= 0; }
  // The display's end, handed to the display, which closes it.
  int TerminalFd() const { return terminal_fd_; }
  // The test's end.
  int ControllerFd() const { return controller_fd_; }
  // The bytes the display wrote since the last read, up to `written_in_all` since the start. The kernel hands them
  // on to this end in its own time, so the read waits for them (the limit only keeps a broken test from hanging).
  std::string ReadUpTo(uint64_t written_in_all);
  // Types `bytes` and waits until they have reached the display's end, which the kernel does in its own time.
  void Type(const std::string& bytes);
  // Bytes typed that the display's end has not read yet.
  int UnreadByTheDisplay() const;
  void HangUp();

 private:
  static constexpr int kReadLimitMs = 10'000;
  int controller_fd_ = -1;
  int terminal_fd_ = -1;
  uint64_t read_in_all_ = 0;
};

// The far end of `pty` played by a thread as a terminal: everything the display writes goes to a model terminal
// of `columns` x `rows`, whose answers to queries are typed back `answer_delay_ms` after the query came.
class AnsweringTerminal {
 public:
  AnsweringTerminal(PseudoTerminal& pty, const ModelAnswers& answers, int answer_delay_ms, int columns, int rows);
  // Stops the thread.
  ~AnsweringTerminal();
  AnsweringTerminal(const AnsweringTerminal&) = delete;
  AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

  // Types `bytes` as a key press would, from the thread, before anything the display writes after now is answered.
  void Type(const std::string& bytes);
  // Waits until the model has taken `written_in_all` bytes and every answer due has gone out; the model may then be
  // read until the display writes again.
  void CatchUp(uint64_t written_in_all);
  const ScreenModel& Model() const { return model_; }
  // Every row of the model's screen, one after the other, read while the thread may be writing to it.
  std::string ScreenText();

 private:
  void Run();

  PseudoTerminal& pty_;
  ScreenModel model_;
  const int answer_delay_ms_;
  std::mutex mutex_;
  std::string to_type_;  // keys to type, guarded by mutex_
  uint64_t taken_ = 0;   // bytes applied to the model, guarded by mutex_
  bool answers_waiting_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace terminal_testing
