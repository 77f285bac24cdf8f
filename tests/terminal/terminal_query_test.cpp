// The start-up queries against model terminals that answer as xterm, tmux,
// st and a terminal that answers nothing do: what the program concludes, that
// the queries leave nothing on the screen, and that no answer becomes a key,
// however it is cut up and however late it comes.
#include "platform/display/terminal/terminal_query.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/display/terminal/key_decoder.h"
#include "tests/terminal/screen_model.h"

namespace {

using platform::ColourDepth;
using platform::KeyDecoder;
using platform::TerminalAnswers;
using platform::TerminalEnvironment;
using platform::TerminalEvent;
using terminal_testing::ModelAnswers;
using terminal_testing::ScreenModel;

constexpr int64_t kMs = 1'000'000;

ModelAnswers DebianXterm() {
  ModelAnswers answers;
  answers.device_attributes = true;
  answers.rendition = true;  // XTGETTCAP is off: allowTcapOps is false as Debian ships it
  answers.modes = true;
  answers.mode_states = {{2026, 0}, {1036, 2}, {1039, 2}, {1034, 1}};
  return answers;
}

ModelAnswers XtermWithTermcapQueries() {
  ModelAnswers answers = DebianXterm();
  answers.capabilities = true;
  answers.rendition = false;
  return answers;
}

ModelAnswers Latin1Xterm() {
  ModelAnswers answers = DebianXterm();
  answers.utf8 = false;
  return answers;
}

ModelAnswers Tmux() {  // tmux 3.3: the cursor and the device attributes, nothing else
  ModelAnswers answers;
  answers.device_attributes = true;
  return answers;
}

ModelAnswers Synchronizing() {  // e.g. foot or kitty: mode 2026 known and off
  ModelAnswers answers = Tmux();
  answers.modes = true;
  answers.mode_states = {{2026, 2}};
  return answers;
}

struct Persona {
  const char* name;
  ModelAnswers answers;
  const char* term;
  ColourDepth depth;
  bool utf8;
  bool synchronized_output;
  bool escape_for_alt;
};

const Persona kPersonas[] = {
    {"DebianXterm", DebianXterm(), "xterm-256color", ColourDepth::kTrueColour, true, false, true},
    {"XtermWithTermcapQueries", XtermWithTermcapQueries(), "xterm-256color", ColourDepth::kTrueColour, true, false,
     true},
    {"Latin1Xterm", Latin1Xterm(), "xterm-256color", ColourDepth::kTrueColour, false, false, true},
    {"Tmux", Tmux(), "tmux-256color", ColourDepth::kIndexed256, true, false, false},
    {"Synchronizing", Synchronizing(), "xterm-256color", ColourDepth::kIndexed256, true, true, false},
    {"St", Tmux(), "st-256color", ColourDepth::kIndexed256, true, false, false},
    {"Silent", ModelAnswers{}, "xterm-256color", ColourDepth::kIndexed256, false, false, false},
};

void PrintTo(const Persona& persona, std::ostream* out) { *out << persona.name; }

// Feeds `bytes` to `decoder` one piece of `piece` bytes at a time, `gap_ns` apart from `start_ns`, decoding after
// each piece; returns every event.
std::vector<TerminalEvent> FeedInPieces(KeyDecoder& decoder, const std::string& bytes, size_t piece, int64_t start_ns,
                                        int64_t gap_ns) {
  std::vector<TerminalEvent> events;
  int64_t now_ns = start_ns;
  for (size_t at = 0; at < bytes.size(); at += piece, now_ns += gap_ns) {
    decoder.Feed(std::string_view(bytes).substr(at, piece), now_ns);
    decoder.DecodeEvents(now_ns, events);
  }
  decoder.DecodeEvents(now_ns + KeyDecoder::kSequenceWaitNs, events);
  return events;
}

class QueriesTo : public ::testing::TestWithParam<Persona> {};

TEST_P(QueriesTo, LeaveNothingShownAndAnswersGiveTheTerminalsCapabilities) {
  const Persona& persona = GetParam();
  const TerminalEnvironment environment{persona.term, "", "C"};
  const platform::TerminalQuestions questions = platform::QuestionsFor(environment);
  const std::string batch = platform::QueryBatch(questions);
  ASSERT_FALSE(batch.empty());
  EXPECT_EQ(batch.substr(batch.size() - 3), "\x1b[c") << "the device attributes are asked last";

  ScreenModel model(80, 24);
  model.AnswerAs(persona.answers);
  model.Apply("\x1b[10;5H");
  model.Apply(batch);
  // Nothing stays on the screen, the cursor is where it was and the colours are the terminal's own.
  for (int row = 0; row < 24; ++row) EXPECT_EQ(model.RowText(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(model.CursorRow(), 9);
  EXPECT_EQ(model.CursorColumn(), 4);
  model.Apply("x");
  EXPECT_EQ(model.At(4, 9).foreground, platform::TerminalColour{});
  EXPECT_EQ(model.At(4, 9).background, platform::TerminalColour{});
  const std::string answered = model.TakeAnswers();

  // Whole, byte by byte, and arriving long after the start-up stopped waiting: the same answers, never a key.
  for (const auto& [piece, gap_ns] : {std::pair<size_t, int64_t>{answered.size() + 1, 0}, {1, 5 * kMs}, {3, 0}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    KeyDecoder decoder;
    if (questions.utf8) decoder.AwaitCursorPositionReport();
    const std::vector<TerminalEvent> events = FeedInPieces(decoder, answered, piece, 2000 * kMs, gap_ns);
    TerminalAnswers answers;
    for (const TerminalEvent& event : events) {
      ASSERT_TRUE(std::holds_alternative<platform::TerminalReport>(event)) << "an answer became a key";
      platform::TakeAnswer(std::get<platform::TerminalReport>(event), answers);
    }
    EXPECT_EQ(answers.complete, persona.answers.device_attributes);
    const platform::TerminalCapabilities capabilities = platform::JudgeCapabilities(environment, answers);
    EXPECT_EQ(capabilities.colour_depth, persona.depth);
    EXPECT_EQ(capabilities.utf8, persona.utf8);
    EXPECT_EQ(capabilities.synchronized_output, persona.synchronized_output);
    EXPECT_EQ(capabilities.set_meta_sends_escape, persona.escape_for_alt);
    EXPECT_EQ(capabilities.set_alt_sends_escape, persona.escape_for_alt);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, QueriesTo, ::testing::ValuesIn(kPersonas),
                         [](const ::testing::TestParamInfo<Persona>& info) { return std::string(info.param.name); });

TEST(QueryBatch, AsksOnlyWhatIsOpenAndNothingWhenAllIsKnown) {
  const auto asked = [](platform::TerminalQuestions questions) {
    ScreenModel model(80, 24);
    model.Apply(platform::QueryBatch(questions));
    std::string queries;
    for (const std::string& query : model.Queries()) queries += query.substr(1) + " ";
    return queries;
  };
  EXPECT_EQ(asked({true, false, false}), "P+q524742\x1b\\ P+q5463\x1b\\ P$qm\x1b\\ [c ");
  EXPECT_EQ(asked({false, true, false}), "[?2026$p [?1036$p [?1039$p [?1034$p [c ");
  EXPECT_EQ(asked({false, false, true}), "[6n [c ");
  EXPECT_EQ(platform::QueryBatch({false, false, false}), "");
}

TEST(TakeAnswer, ReadsTheFormsTerminalsGive) {
  const auto answers_to = [](const std::string& bytes) {
    KeyDecoder decoder;
    decoder.AwaitCursorPositionReport();
    std::vector<TerminalEvent> events;
    decoder.Feed(bytes, 0);
    decoder.DecodeEvents(KeyDecoder::kSequenceWaitNs, events);
    TerminalAnswers answers;
    for (const TerminalEvent& event : events) {
      if (const auto* report = std::get_if<platform::TerminalReport>(&event)) platform::TakeAnswer(*report, answers);
    }
    return answers;
  };
  // DECRQSS in xterm's colon form and in the semicolon form; a 256-colour terminal's nearest entry is no yes.
  EXPECT_TRUE(answers_to("\x1bP1$r0;38:2::1:2:3m\x1b\\").direct_colour);
  EXPECT_TRUE(answers_to("\x1bP1$r0;38;2;1;2;3m\x1b\\").direct_colour);
  EXPECT_TRUE(answers_to("\x1bP1$r38:2:0:1:2:3m\x1b\\").direct_colour);
  EXPECT_FALSE(answers_to("\x1bP1$r0;38:5:16m\x1b\\").direct_colour);
  EXPECT_FALSE(answers_to("\x1bP0$r\x1b\\").direct_colour);
  // XTGETTCAP: RGB with a value, Tc without; an unknown name.
  EXPECT_TRUE(answers_to("\x1bP1+r524742=38\x1b\\").direct_colour);
  EXPECT_TRUE(answers_to("\x1bP1+r5463\x1b\\").direct_colour);
  EXPECT_FALSE(answers_to("\x1bP0+r524742\x1b\\").direct_colour);
  EXPECT_FALSE(answers_to("\x1bP1+r436f=323536\x1b\\").direct_colour);
  // The test character one column on, two columns on, or somewhere else (no verdict).
  EXPECT_EQ(answers_to("\x1b[1;2R").utf8, true);
  EXPECT_EQ(answers_to("\x1b[1;3R").utf8, false);
  EXPECT_EQ(answers_to("\x1b[5;9R").utf8, std::nullopt);
  // DECRQM's five states; a mode nobody asked for changes nothing.
  const TerminalAnswers modes = answers_to("\x1b[?2026;2$y\x1b[?1036;1$y\x1b[?1039;4$y\x1b[?1034;3$y\x1b[?25;1$y");
  EXPECT_EQ(modes.synchronized_output, platform::ModeState::kReset);
  EXPECT_EQ(modes.meta_sends_escape, platform::ModeState::kSet);
  EXPECT_EQ(modes.alt_sends_escape, platform::ModeState::kPermanentlyReset);
  EXPECT_EQ(modes.eight_bit_meta, platform::ModeState::kPermanentlySet);
  EXPECT_FALSE(modes.complete);
  // Only the primary device attributes end the answers.
  EXPECT_FALSE(answers_to("\x1b[>41;379;0c").complete);
  EXPECT_TRUE(answers_to("\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c").complete);
}

// The start-up's wait as DAZZLE_TERMINAL_ANSWER_WAIT_MS gives it: whole milliseconds up to a minute, anything else
// the default; the end waits for late answers at least as long as the start-up did.
TEST(AnswerWaits, TheVariableSetsTheStartUpsWaitAndTheEndWaitsAtLeastAsLong) {
  struct Case {
    const char* value;
    int64_t start_up_ms;
    int64_t before_hand_back_ms;
  };
  const Case cases[] = {
      {nullptr, 90, 500},   {"", 90, 500},           {"250", 250, 500},  {"0", 0, 500},
      {"2000", 2000, 2000}, {"60000", 60000, 60000}, {"60001", 90, 500}, {"-5", 90, 500},
      {"+5", 90, 500},      {" 5", 90, 500},         {"5ms", 90, 500},   {"99999999999999999999", 90, 500},
  };
  for (const Case& test_case : cases) {
    const platform::AnswerWaits waits = platform::AnswerWaitsFor(test_case.value);
    const std::string value = test_case.value == nullptr ? "unset" : '"' + std::string(test_case.value) + '"';
    EXPECT_EQ(waits.start_up_ns, test_case.start_up_ms * kMs) << value;
    EXPECT_EQ(waits.before_hand_back_ns, test_case.before_hand_back_ms * kMs) << value;
  }
}

}  // namespace
