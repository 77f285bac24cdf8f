// The start-up queries: the bytes that ask the terminal what the environment
// leaves open, ended by a primary device attributes request that every
// terminal answers after the others, and the reading of its answers.
#pragma once

#include <string>

#include "platform/display/terminal/terminal_capabilities.h"
#include "platform/display/terminal/terminal_report.h"

namespace platform {

// How long the start-up waits for the answers before it takes what came: within 0.1 s with what comes around it.
constexpr int64_t kQueryAnswerWaitNs = 90'000'000;
// How long the end waits for answers still to come: a terminal that answers after its settings are back would
// echo the answers to the screen.
constexpr int64_t kLateAnswerWaitNs = 500'000'000;
// The environment variable that lengthens the start-up's wait, in milliseconds, for a link slower than 0.1 s.
constexpr char kAnswerWaitVariable[] = "DAZZLE_TERMINAL_ANSWER_WAIT_MS";

// How long the answers are waited for, both counted from the queries. Tests hold them open, so that no answer they
// check can come too late on a slow or busy machine.
struct AnswerWaits {
  int64_t start_up_ns = kQueryAnswerWaitNs;         // before the first page; the program runs on what came by then
  int64_t before_hand_back_ns = kLateAnswerWaitNs;  // at the end, for the answers still to come
};

// The waits with the start-up's as `start_up_wait_ms` says (kAnswerWaitVariable's value, nullptr when unset): a
// whole number of milliseconds up to a minute; anything else leaves the defaults. The end waits at least as long.
AnswerWaits AnswerWaitsFor(const char* start_up_wait_ms);

// The queries for `questions`, ended by DA1; empty when nothing is asked. They leave nothing shown and the cursor
// where it was, and ask for one cursor position report when `questions.utf8`.
std::string QueryBatch(const TerminalQuestions& questions);
// Notes what `report` answers in `answers`; reports that answer nothing asked are passed over.
void TakeAnswer(const TerminalReport& report, TerminalAnswers& answers);

}  // namespace platform
