// The terminal's key decoder beyond the keys of the shared key table: typed
// characters, unknown and cut-off sequences, the wait for the rest of a
// sequence, and the terminal's reports, which are told apart from keys.
#include "platform/display/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace {

using platform::CharacterKey;
using platform::ExtendedKey;
using platform::KeyDecoder;
using platform::KeyQueue;
using platform::PcKey;
using platform::TerminalEvent;
using platform::TerminalReport;
using platform::TerminalReportKind;

// Keeps ESC in a literal of its own. Written in one literal, a hex digit after \x1b would be read
// as part of the escape. The rest is a C string, so it ends at its first zero byte.
std::string Esc(const char* rest) { return std::string("\x1b") + rest; }

// One input and the exact keys it must give, in order. An empty list means the bytes are consumed
// without typing anything.
struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<PcKey> keys;
};

// Feeds the bytes in one read at time 0 and decodes once, on a fresh decoder, at the given time.
// Keys the decoder is still holding back at that time are missing from the result, so passing 0
// shows what comes out with no waiting at all.
std::vector<PcKey> DecodeAll(const std::string& bytes, int64_t decode_after_ns) {
  KeyDecoder decoder;
  KeyQueue queue;
  decoder.Feed(bytes, 0);
  decoder.Decode(decode_after_ns, queue);
  return std::vector<PcKey>(queue.begin(), queue.end());
}

// The tests compare these texts instead of the keys, so a failure prints both lists. Codes are
// written as numbers, which keeps control characters such as 13 and 27 readable. An empty list
// gives an empty text.
std::string Describe(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& key : keys) {
    text += "{" + std::to_string(key.character) + "," + std::to_string(key.scan_code) + "} ";
  }
  return text;
}

// Marker, intermediate and final byte are left out when zero, and the text when empty. An SGR
// mouse press at column 10, row 5 reads as the kind's number, then "marker < final M 0 10 5".
std::string Describe(const TerminalReport& report) {
  std::string text = "report " + std::to_string(static_cast<int>(report.kind));
  if (report.private_marker != 0) text += std::string(" marker ") + report.private_marker;
  if (report.intermediate != 0) text += std::string(" intermediate ") + report.intermediate;
  if (report.final_byte != 0) text += std::string(" final ") + report.final_byte;
  for (const int parameter : report.parameters) text += " " + std::to_string(parameter);
  if (!report.text.empty()) text += " text '" + report.text + "'";
  return text;
}

// Keeps keys and reports in the order they were decoded, so a comparison also catches a report
// that overtakes a key. std::get throws if an event is neither a key nor a report.
std::string Describe(const std::vector<TerminalEvent>& events) {
  std::string text;
  for (const TerminalEvent& event : events) {
    if (const PcKey* key = std::get_if<PcKey>(&event)) {
      // Naming the vector type picks the overload for keys, so a key reads the same here as in a
      // list of keys alone.
      text += Describe(std::vector<PcKey>{*key});
    } else {
      // RowOnePositionReportIsAKeyOnlyWhileNoReportIsAwaited spells out these brackets and the
      // trailing space by hand, so the two must change together.
      text += "[" + Describe(std::get<TerminalReport>(event)) + "] ";
    }
  }
  return text;
}

// Two tests share this table, one decoding at once and one after the key wait. A case belongs here
// if its last byte settles its meaning; bytes that could still grow into something longer go in
// the table of unfinished bytes.
const std::vector<KeyCase>& CompleteSequences() {
  // The stray 80 and the "a" are separate literals because "a" is a hex digit and would join the
  // escape. Kitty's 233 is the code point that C3 A9 encodes in UTF-8, so both must give 82. C0 AF
  // would come to 2F, a slash, if overlong forms were accepted. Esc before a focus report is a
  // plain Esc, since a report cannot take Alt; the report itself does not show in a list of keys.
  static const std::vector<KeyCase> cases = {
      {"letters and digits", "aZ5", {CharacterKey('a'), CharacterKey('Z'), CharacterKey('5')}},
      {"keys in one read", "ab\x1b[Ac", {CharacterKey('a'), CharacterKey('b'), ExtendedKey(0x48), CharacterKey('c')}},
      {"e acute", "\xc3\xa9", {CharacterKey(0x82)}},
      {"u diaeresis", "\xc3\xbc", {CharacterKey(0x81)}},
      {"light shade", "\xe2\x96\x91", {CharacterKey(0xB0)}},
      {"pound sign", "\xc2\xa3", {CharacterKey(0x9C)}},
      {"euro sign has no PC code: dropped", "\xe2\x82\xac", {}},
      {"emoji dropped", "\xf0\x9f\x98\x80", {}},
      {"stray continuation byte dropped",
       "\x80"
       "a",
       {CharacterKey('a')}},
      {"overlong slash dropped, not read as a slash", "\xc0\xaf", {}},
      {"surrogate dropped", "\xed\xa0\x80", {}},
      {"kitty's e acute", Esc("[233u"), {CharacterKey(0x82)}},
      {"Alt with a character beyond ASCII has no PC code", Esc("\xc3\xa9"), {}},
      {"unknown tilde number is one key", Esc("[99~"), {platform::kUnknownKey}},
      {"a known final letter after another number is one key", Esc("[2;5A"), {platform::kUnknownKey}},
      {"too many numbers for a key is one key", Esc("[1;2;3A"), {platform::kUnknownKey}},
      {"unknown letter after ESC O is one key", Esc("Oz"), {platform::kUnknownKey}},
      {"sequence broken by a control byte is one key, then the byte",
       Esc("[12\r"),
       {platform::kUnknownKey, CharacterKey(13)}},
      {"Esc typed just before a report", Esc("\x1b[I"), {CharacterKey(27)}},
  };
  return cases;
}

// Bytes are fed and decoded at the same instant, so a case that needs any waiting comes up short
// of keys.
TEST(KeyDecoder, CompleteSequencesNeedNoWait) {
  for (const KeyCase& key_case : CompleteSequences()) {
    EXPECT_EQ(Describe(DecodeAll(key_case.bytes, 0)), Describe(key_case.keys)) << key_case.name;
  }
}

// The first decode happens when the key wait has already run out. The timeout must not break up a
// sequence that arrived whole: ESC [ 99 ~ stays one unknown key instead of becoming Alt+[ and
// loose characters.
TEST(KeyDecoder, CompleteSequencesDecodeTheSameAfterTheWait) {
  for (const KeyCase& key_case : CompleteSequences()) {
    EXPECT_EQ(Describe(DecodeAll(key_case.bytes, KeyDecoder::kSequenceWaitNs)), Describe(key_case.keys))
        << key_case.name;
  }
}

// Bytes that may be the start of a longer sequence wait; once the wait is over they count as they stand. After an
// introducer (ESC [, ESC O, ESC P, ESC ] ...) the wait is longer: the rest of a terminal's answer may be on its way.
TEST(KeyDecoder, UnfinishedBytesWaitThenCountAsTheyStand) {
  const int64_t key_wait = KeyDecoder::kSequenceWaitNs;
  const int64_t introduced_wait = KeyDecoder::kIntroducedSequenceWaitNs;
  // What is left after the wait depends on what the bytes could have been. ESC [ alone is Alt+[,
  // and a cut-off key sequence is one unknown key, but a cut-off report, string or UTF-8 character
  // types nothing. A second ESC after ESC P is not part of the string so far, so it comes out as a
  // key of its own.
  const struct {
    const char* name;
    std::string bytes;
    // Which of the two waits applies: the short one while there is just an ESC or part of a
    // character, the longer one once an introducer has arrived.
    int64_t wait_ns;
    std::vector<PcKey> keys;
  } cases[] = {
      {"lone Esc", Esc(""), key_wait, {CharacterKey(27)}},
      {"Esc and [ alone: Alt+[", Esc("["), introduced_wait, {ExtendedKey(0x1A)}},
      {"Esc and O alone: Alt+O", Esc("O"), introduced_wait, {ExtendedKey(0x18)}},
      {"Esc and P alone: Alt+P", Esc("P"), introduced_wait, {ExtendedKey(0x19)}},
      {"Esc and ] alone: Alt+]", Esc("]"), introduced_wait, {ExtendedKey(0x1B)}},
      {"Esc and P, then Esc: Alt+P and Esc", Esc("P\x1b"), introduced_wait, {ExtendedKey(0x19), CharacterKey(27)}},
      {"two escapes: Alt+Esc", Esc("\x1b"), key_wait, {ExtendedKey(0x01)}},
      {"two escapes and [, cut off: Alt+[", Esc("\x1b["), introduced_wait, {ExtendedKey(0x1A)}},
      {"cut-off sequence", Esc("[1;5"), introduced_wait, {platform::kUnknownKey}},
      {"cut-off Linux console key", Esc("[["), introduced_wait, {platform::kUnknownKey}},
      {"cut-off UTF-8 character", "\xc3", key_wait, {}},
      {"cut-off report", Esc("[?1;2"), introduced_wait, {}},
      {"cut-off X10 mouse report", Esc("[M !"), introduced_wait, {}},
      {"cut-off string", Esc("P1+r5247"), introduced_wait, {}},
      {"cut-off string ending in an escape", Esc("]11;rgb:0/0/0\x1b"), introduced_wait, {}},
      {"letter then lone Esc", "q\x1b", key_wait, {CharacterKey('q'), CharacterKey(27)}},
  };
  for (const auto& key_case : cases) {
    KeyDecoder decoder;
    KeyQueue queue;
    // Feeding at 1,000 instead of 0 makes a wait counted from zero, and not from the arrival of
    // the bytes, fail the deadline check.
    decoder.Feed(key_case.bytes, 1'000);
    // One nanosecond before the wait ends, the unfinished bytes must still be held.
    decoder.Decode(1'000 + key_case.wait_ns - 1, queue);
    const size_t keys_before_the_wait = queue.size();
    // The decoder reports the moment at which it should be called again if no more bytes come:
    // arrival time plus the wait.
    EXPECT_EQ(decoder.PendingDeadlineNs(), 1'000 + key_case.wait_ns) << key_case.name;
    // The wait is over at exactly its length, not one nanosecond later.
    decoder.Decode(1'000 + key_case.wait_ns, queue);
    EXPECT_EQ(Describe(std::vector<PcKey>(queue.begin(), queue.end())), Describe(key_case.keys)) << key_case.name;
    // At least one key must have been held back. For "q" and then a lone Esc, one key may come
    // early out of two. Where no key is expected at all the limit is 1, so nothing may have come
    // early.
    EXPECT_LT(keys_before_the_wait, key_case.keys.empty() ? 1 : key_case.keys.size()) << key_case.name;
    // With nothing left to wait for, the deadline is -1.
    EXPECT_EQ(decoder.PendingDeadlineNs(), -1) << key_case.name;
  }
}

// The decode between the reads must leave the partial sequence alone. Reading ESC [ 1 ; as it
// stands would give an unknown key and then type "5D", where the whole is the one key Ctrl+Left.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  KeyQueue queue;
  decoder.Feed("\x1b[1;", 0);
  decoder.Decode(1'000'000, queue);
  EXPECT_TRUE(queue.empty());
  decoder.Feed("5D", 5'000'000);
  decoder.Decode(5'000'000, queue);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front(), ExtendedKey(0x73));
}

// The counterpart of the split sequence: the decode 1 ms past the wait settles the ESC as a key,
// so the "x" that arrives 1 ms later must not turn it into Alt+X.
TEST(KeyDecoder, EscThenLetterAfterTheWaitAreTwoKeys) {
  KeyDecoder decoder;
  KeyQueue queue;
  decoder.Feed("\x1b", 0);
  decoder.Decode(KeyDecoder::kSequenceWaitNs + 1'000'000, queue);
  decoder.Feed("x", KeyDecoder::kSequenceWaitNs + 2'000'000);
  decoder.Decode(KeyDecoder::kSequenceWaitNs + 2'000'000, queue);
  EXPECT_EQ(Describe(std::vector<PcKey>(queue.begin(), queue.end())),
            Describe(std::vector<PcKey>{CharacterKey(27), CharacterKey('x')}));
}

// Bytes as a hostile or slow peer sends them: each piece `gap_ns` after the one before, decoded after each.
struct Piece {
  std::string bytes;
  // The default of 1 ms lets a piece be written as its bytes alone. The first piece's gap counts
  // from time 0.
  int64_t gap_ns = 1'000'000;
};

// `bytes` in reads of `read_bytes`, `gap_ns` apart.
std::vector<Piece> InReads(const std::string& bytes, size_t read_bytes, int64_t gap_ns = 1'000'000) {
  // The last piece holds whatever is left: 10,002 bytes in reads of 100 make 101 pieces, the last
  // of 2 bytes. The read size must not be zero, or the loop would never advance.
  std::vector<Piece> pieces;
  for (size_t at = 0; at < bytes.size(); at += read_bytes) pieces.push_back({bytes.substr(at, read_bytes), gap_ns});
  return pieces;
}

// Takes the first list by value so that it can be extended and returned. The added pieces keep
// their own gaps, which is how a case places a key after the wait.
std::vector<Piece> Then(std::vector<Piece> pieces, const std::vector<Piece>& more) {
  pieces.insert(pieces.end(), more.begin(), more.end());
  return pieces;
}

// The keys are the exact list expected from the whole run, while reports are merely counted.
struct HostileCase {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<PcKey> keys;
  // Zero unless a case says otherwise, so a string or sequence past its cap must not come out as a
  // report even when it is properly ended.
  size_t reports = 0;
};

// What the decoder may hold after a decode however long a sequence goes on: a few strings' longest bodies.
constexpr size_t kMostBytesHeld = 4 * platform::kLongestStringBytes;
// What it may look at per byte fed, however the bytes come.
constexpr uint64_t kMostExaminedPerByte = 8;

// Sequences without end, past their caps, or in pieces far apart: they type nothing of themselves, the keys after
// them come as typed, and the decoder's memory and work stay bounded whatever comes.
TEST(KeyDecoder, HostileSequencesTypeNothingAndCostABoundedAmountPerByte) {
  // Used as a gap, this brings the next piece at the very moment the longer wait runs out. It is
  // also how long the test lets pass after the last piece.
  const int64_t after_the_wait = KeyDecoder::kIntroducedSequenceWaitNs;
  // Digits are printable, so any part of an overlong string that leaks out shows up as typed
  // fives.
  const std::string fives(10'000, '5');
  // A sequence past its cap is still followed to its end, so its final byte is swallowed too:
  // after a megabyte of "1", the "A" is no Up key and just "q" is typed. A control byte or a new
  // ESC that breaks it off keeps its own meaning. Unlike a short cut-off sequence, an overlong one
  // does not even leave an unknown key.
  const std::vector<HostileCase> cases = {
      {"unterminated DCS of 10,000 fives", InReads(Esc("P") + fives, 100), {}},
      {"the same a byte a read", InReads(Esc("P") + fives, 1), {}},
      {"the same in one read, then a key after the wait",
       Then({{Esc("P") + fives}}, {{"5", after_the_wait}}),
       {CharacterKey('5')}},
      {"DCS past its cap ended by ST", InReads(Esc("P") + fives + Esc("\\") + "q", 512), {CharacterKey('q')}},
      {"OSC past its cap ended by BEL", InReads(Esc("]") + fives + "\x07q", 512), {CharacterKey('q')}},
      {"string past its cap cancelled by CAN", InReads(Esc("_") + fives + "\x18q", 512), {CharacterKey('q')}},
      {"string past its cap broken off by a key's sequence",
       InReads(Esc("P") + fives + Esc("[A"), 512),
       {ExtendedKey(0x48)}},
      {"control sequence with a megabyte of parameters, then its final",
       InReads(Esc("[") + std::string(1'000'000, '1') + "Aq", 4096),
       {CharacterKey('q')}},
      {"the same a byte a read", InReads(Esc("[") + std::string(20'000, '1') + "Aq", 1), {CharacterKey('q')}},
      {"parameters without end, cut off by the wait",
       Then(InReads(Esc("[") + std::string(100'000, ';'), 4096), {{"q", after_the_wait}}),
       {CharacterKey('q')}},
      {"intermediates without end, then a final",
       InReads(Esc("[1") + std::string(100'000, ' ') + "qz", 4096),
       {CharacterKey('z')}},
      {"parameters past the cap broken off by a control byte",
       InReads(Esc("[") + std::string(1000, '2') + "\r", 64),
       {CharacterKey(13)}},
      {"ESC O with digits without end, then a letter",
       InReads(Esc("O") + std::string(100'000, '5') + "Pq", 4096),
       {CharacterKey('q')}},
      {"Alt before a control sequence past its cap",
       InReads(Esc("\x1b[") + std::string(1000, '1') + "~q", 100),
       {CharacterKey('q')}},
      // The start-up's answers over a slow line: once the introducer came, the rest is waited for.
      {"device attributes in pieces 100 ms apart", {{Esc("[")}, {"?62;", 100'000'000}, {"22c", 100'000'000}}, {}, 1},
      {"capability answer in pieces 200 ms apart", {{Esc("P1+r52")}, {"4742=38" + Esc("\\"), 200'000'000}}, {}, 1},
      {"colour answer in pieces 300 ms apart", {{Esc("]11;rgb:0000/")}, {"0000/0000\x07", 300'000'000}}, {}, 1},
      {"Alt before a sequence in pieces", {{Esc("\x1b")}, {"[", 10'000'000}, {"A", 200'000'000}}, {ExtendedKey(0x98)}},
  };
  for (const HostileCase& hostile : cases) {
    KeyDecoder decoder;
    std::vector<TerminalEvent> events;
    int64_t now_ns = 0;
    uint64_t bytes_fed = 0;
    size_t most_held = 0;
    for (const Piece& piece : hostile.pieces) {
      now_ns += piece.gap_ns;
      // Settles whatever ran out of time during the gap before new bytes can join it. The "5" that
      // arrives after the wait has to be typed, not added to the string of fives before it.
      decoder.DecodeEvents(now_ns, events);  // the display decodes as time passes, too
      decoder.Feed(piece.bytes, now_ns);
      bytes_fed += piece.bytes.size();
      decoder.DecodeEvents(now_ns, events);
      // Measured after the decode, because the bound is on what the decoder keeps between reads,
      // not on the size of the read just fed.
      most_held = std::max(most_held, decoder.HeldBytes());
    }
    // A last decode one full wait after the final piece gives up anything unfinished, which the
    // check for no pending deadline below relies on.
    decoder.DecodeEvents(now_ns + after_the_wait, events);
    std::vector<PcKey> keys;
    size_t reports = 0;
    for (const TerminalEvent& event : events) {
      if (const PcKey* key = std::get_if<PcKey>(&event)) {
        keys.push_back(*key);
      } else {
        ++reports;
      }
    }
    // A flood of keys is told by its length and first keys.
    const std::string typed = keys.size() > 8 ? std::to_string(keys.size()) + " keys, first " +
                                                    Describe(std::vector<PcKey>(keys.begin(), keys.begin() + 8))
                                              : Describe(keys);
    // No case expects more than one key, so the shortened text for more than eight keys can never
    // match and cannot hide a flood.
    EXPECT_EQ(typed, Describe(hostile.keys)) << hostile.name;
    EXPECT_EQ(reports, hostile.reports) << hostile.name;
    EXPECT_EQ(decoder.PendingDeadlineNs(), -1) << hostile.name;
    EXPECT_LE(most_held, kMostBytesHeld) << hostile.name;
    // Catches rescanning from the start on each read. The DCS of 10,002 bytes sent a byte at a
    // time would then cost about 50 million looks, against the 80,016 allowed here.
    EXPECT_LE(decoder.BytesExamined(), kMostExaminedPerByte * bytes_fed) << hostile.name;
  }
}

// The report is compared in all its fields through Describe, not just by its kind.
struct ReportCase {
  const char* name;
  std::string bytes;
  TerminalReport report;
};

// Builds the expected report for a control sequence. A marker or intermediate of 0 means there is
// none, and the text stays empty because only string reports carry one.
TerminalReport Sequence(TerminalReportKind kind, char marker, char intermediate, char final_byte,
                        std::vector<int> parameters) {
  return TerminalReport{kind, marker, intermediate, final_byte, std::move(parameters), ""};
}

// Builds the expected report for a string. The text is the body without its introducer and
// terminator, so the same form serves for answers ending in BEL and in ST.
TerminalReport String(TerminalReportKind kind, std::string text) { return TerminalReport{kind, 0, 0, 0, {}, text}; }

const std::vector<ReportCase>& Reports() {
  using Kind = TerminalReportKind;
  // X10 mouse reports add 32 to each value: the bytes C8 and 90 are 200 and 144, so they must read
  // as 168 and 112, not as UTF-8 text. A position on row 1 is listed with column 80, which no key
  // modifier reaches; the ambiguous column 5 has a test of its own.
  static const std::vector<ReportCase> cases = {
      {"X10 mouse press", Esc("[M !*"), Sequence(Kind::kMouse, 0, 0, 'M', {0, 1, 10})},
      {"X10 mouse report with bytes beyond ASCII", Esc("[M#\xc8\x90"),
       Sequence(Kind::kMouse, 0, 0, 'M', {3, 168, 112})},
      {"SGR mouse press", Esc("[<0;10;5M"), Sequence(Kind::kMouse, '<', 0, 'M', {0, 10, 5})},
      {"SGR mouse release", Esc("[<0;10;5m"), Sequence(Kind::kMouse, '<', 0, 'm', {0, 10, 5})},
      {"SGR mouse wheel", Esc("[<65;300;120M"), Sequence(Kind::kMouse, '<', 0, 'M', {65, 300, 120})},
      {"urxvt mouse", Esc("[32;10;5M"), Sequence(Kind::kMouse, 0, 0, 'M', {32, 10, 5})},
      {"focus in", Esc("[I"), Sequence(Kind::kFocusIn, 0, 0, 'I', {})},
      {"focus out", Esc("[O"), Sequence(Kind::kFocusOut, 0, 0, 'O', {})},
      {"cursor position", Esc("[12;40R"), Sequence(Kind::kCursorPosition, 0, 0, 'R', {12, 40})},
      {"cursor position on row 1 past any modifier", Esc("[1;80R"),
       Sequence(Kind::kCursorPosition, 0, 0, 'R', {1, 80})},
      {"extended cursor position", Esc("[?12;40;1R"), Sequence(Kind::kCursorPosition, '?', 0, 'R', {12, 40, 1})},
      {"primary device attributes", Esc("[?62;22c"), Sequence(Kind::kDeviceAttributes, '?', 0, 'c', {62, 22})},
      {"secondary device attributes", Esc("[>41;354;0c"), Sequence(Kind::kDeviceAttributes, '>', 0, 'c', {41, 354, 0})},
      {"synchronized output mode state", Esc("[?2026;2$y"), Sequence(Kind::kModeState, '?', '$', 'y', {2026, 2})},
      {"ANSI mode state, not an rxvt key", Esc("[4;1$y"), Sequence(Kind::kModeState, 0, '$', 'y', {4, 1})},
      {"paste start", Esc("[200~"), Sequence(Kind::kPasteStart, 0, 0, '~', {200})},
      {"paste end", Esc("[201~"), Sequence(Kind::kPasteEnd, 0, 0, '~', {201})},
      {"window size", Esc("[8;24;80t"), Sequence(Kind::kOtherControlSequence, 0, 0, 't', {8, 24, 80})},
      {"device status", Esc("[0n"), Sequence(Kind::kOtherControlSequence, 0, 0, 'n', {0})},
      {"kitty keyboard flags", Esc("[?0u"), Sequence(Kind::kOtherControlSequence, '?', 0, 'u', {0})},
      {"a final letter no key has", Esc("[1;5X"), Sequence(Kind::kOtherControlSequence, 0, 0, 'X', {1, 5})},
      {"capability answer", Esc("P1+r524742=38\x1b\\"), String(Kind::kDeviceControlString, "1+r524742=38")},
      {"capability refused", Esc("P0+r5463\x1b\\"), String(Kind::kDeviceControlString, "0+r5463")},
      {"setting answer", Esc("P1$r0m\x1b\\"), String(Kind::kDeviceControlString, "1$r0m")},
      {"colour answer ending in BEL", Esc("]11;rgb:0000/0000/0000\x07"),
       String(Kind::kOperatingSystemCommand, "11;rgb:0000/0000/0000")},
      {"colour answer ending in ST", Esc("]10;rgb:ffff/ffff/ffff\x1b\\"),
       String(Kind::kOperatingSystemCommand, "10;rgb:ffff/ffff/ffff")},
      {"application program command", Esc("_Gi=1;OK\x1b\\"), String(Kind::kOtherString, "Gi=1;OK")},
  };
  return cases;
}

// A report between two letters: the letters are the only keys, and the report is read whole, wherever the reads
// split it.
TEST(KeyDecoder, TerminalReportsAreNoKeys) {
  // The letters on both sides show that the report neither swallows a neighbour nor leaves bytes
  // behind that are typed.
  for (const ReportCase& report_case : Reports()) {
    const std::string bytes = "a" + report_case.bytes + "b";
    const std::string expected =
        Describe(std::vector<TerminalEvent>{CharacterKey('a'), TerminalEvent(report_case.report), CharacterKey('b')});
    // Both ends are included, so the first or the second read may be empty. Focus in is 3 bytes, 5
    // with the letters, which makes 6 splits.
    for (size_t split = 0; split <= bytes.size(); ++split) {
      KeyDecoder decoder;
      std::vector<TerminalEvent> events;
      decoder.Feed(std::string_view(bytes).substr(0, split), 0);
      // Decoding between the reads makes the decoder face the partial bytes. One split leaves a
      // bare ESC here, so this 1 ms must stay shorter than kSequenceWaitNs, or the ESC would
      // become a key.
      decoder.DecodeEvents(1'000'000, events);
      decoder.Feed(std::string_view(bytes).substr(split), 2'000'000);
      decoder.DecodeEvents(2'000'000, events);
      EXPECT_EQ(decoder.PendingDeadlineNs(), -1) << report_case.name << " split at " << split;
      EXPECT_EQ(Describe(events), expected) << report_case.name << " split at " << split;
    }
    KeyDecoder decoder;
    KeyQueue keys;
    decoder.Feed(bytes, 0);
    // Decode fills a queue that holds keys alone, so the report has to vanish here without
    // disturbing the letters around it.
    decoder.Decode(0, keys);
    EXPECT_EQ(Describe(std::vector<PcKey>(keys.begin(), keys.end())),
              Describe(std::vector<PcKey>{CharacterKey('a'), CharacterKey('b')}))
        << report_case.name;
  }
}

// "ESC [ 1 ; 5 R" is Ctrl+F3 and also the position report for row 1, column 5.
TEST(KeyDecoder, RowOnePositionReportIsAKeyOnlyWhileNoReportIsAwaited) {
  const std::string ambiguous = Esc("[1;5R");
  const std::string ctrl_f3 = Describe(std::vector<TerminalEvent>{ExtendedKey(0x60)});
  const std::string position_report =
      "[" + Describe(Sequence(TerminalReportKind::kCursorPosition, 0, 0, 'R', {1, 5})) + "] ";
  // One decoder serves the whole test, because the number of awaited reports is state carried from
  // one call to the next. The order of the checks below therefore matters.
  KeyDecoder decoder;
  std::vector<TerminalEvent> events;
  // Clears the events first, so each result shows just what its own bytes gave. Everything happens
  // at time 0, which works because these sequences are complete.
  auto decode = [&](const std::string& bytes) {
    events.clear();
    decoder.Feed(bytes, 0);
    decoder.DecodeEvents(0, events);
    return Describe(events);
  };
  EXPECT_EQ(decode(ambiguous), ctrl_f3);
  decoder.AwaitCursorPositionReport();
  EXPECT_EQ(decode(ambiguous), position_report);
  EXPECT_EQ(decode(ambiguous), ctrl_f3) << "one awaited report is taken once";
  decoder.AwaitCursorPositionReport();
  decoder.AwaitCursorPositionReport();
  // Two reports were awaited and this takes one, so one is still outstanding when the attributes
  // answer arrives.
  EXPECT_EQ(decode(ambiguous), position_report);
  // The terminal answered the attributes query sent after the position queries: no more position reports come.
  EXPECT_EQ(decode(Esc("[?62c") + ambiguous),
            "[" + Describe(Sequence(TerminalReportKind::kDeviceAttributes, '?', 0, 'c', {62})) + "] " + ctrl_f3);
}

// Where Meta sets the eighth bit on a terminal without UTF-8 (xterm's eightBitInput), Alt+N comes as the byte EE.
TEST(KeyDecoder, HighLatin1BytesAreAltKeysOnlyWhereMetaSetsTheEighthBit) {
  // The high byte is the lower-case letter plus 80 hex: EE is 6E, "n", and E1 is 61, "a". The
  // expected keys are the PC codes of Alt with that letter, not characters.
  const struct {
    const char* name;
    std::string bytes;
    bool alt_sets_eighth_bit;
    std::vector<PcKey> keys;
  } cases[] = {
      {"Alt+N", "\xee", true, {ExtendedKey(0x31)}},
      {"Alt+M", "\xed", true, {ExtendedKey(0x32)}},
      {"Alt+A and Alt+Z", "\xe1\xfa", true, {ExtendedKey(0x1E), ExtendedKey(0x2C)}},
      {"Alt+N between letters",
       "a\xee"
       "b",
       true,
       {CharacterKey('a'), ExtendedKey(0x31), CharacterKey('b')}},
      // Below E0 the bytes are no Alt letters: a UTF-8 pair stays a character.
      {"e acute in UTF-8", "\xc3\xa9", true, {CharacterKey(0x82)}},
      // In UTF-8 text EE begins a character, and the same bytes as xterm's 8-bit Alt+N in UTF-8 (C3 AE) are î.
      {"i circumflex", "\xc3\xae", false, {CharacterKey(0x8C)}},
      {"a lone EE is no character", "\xee", false, {}},
  };
  for (const auto& typed : cases) {
    KeyDecoder decoder;
    // Set before any bytes are fed, since it decides whether EE is a whole key or the beginning of
    // a UTF-8 character.
    decoder.SetAltSetsEighthBit(typed.alt_sets_eighth_bit);
    KeyQueue queue;
    decoder.Feed(typed.bytes, 0);
    // Decodes at the end of the key wait because a lone EE opens a three-byte character and would
    // otherwise still be pending. The empty result then shows that it was dropped, not merely held
    // back.
    decoder.Decode(KeyDecoder::kSequenceWaitNs, queue);
    EXPECT_EQ(Describe(std::vector<PcKey>(queue.begin(), queue.end())), Describe(typed.keys)) << typed.name;
  }
}

}  // namespace
