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

// The queries for `questions`, ended by DA1; empty when nothing is asked. They leave nothing shown and the cursor
// where it was, and ask for one cursor position report when `questions.utf8`.
std::string QueryBatch(const TerminalQuestions& questions);
// Notes what `report` answers in `answers`; reports that answer nothing asked are passed over.
void TakeAnswer(const TerminalReport& report, TerminalAnswers& answers);

}  // namespace platform
