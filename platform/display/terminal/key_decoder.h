// Turns the bytes a terminal sends into events: the keys typed (xterm, VT,
// rxvt, Linux console and kitty sequences, UTF-8 characters) as the PC
// keyboard gives them, and the terminal's own reports, which are no keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/display/pc_key.h"
#include "platform/display/terminal/sequence_frame.h"
#include "platform/display/terminal/terminal_report.h"

namespace platform {

// What a key sequence nobody knows, or one cut short, counts as: a single key without a character.
constexpr PcKey kUnknownKey{0, 0};

// One thing a terminal sent: a typed key or a report.
using TerminalEvent = std::variant<PcKey, TerminalReport>;

class KeyDecoder {
 public:
  // How long an escape byte waits for the rest of its sequence before it counts as the Esc key.
  static constexpr int64_t kSequenceWaitNs = 30'000'000;
  // How long a sequence whose introducer came (ESC [, ESC O, ESC P, ESC ] ...) waits for its next byte before it
  // counts as it stands: a terminal's answer may come in pieces far apart, a key typed comes whole.
  static constexpr int64_t kIntroducedSequenceWaitNs = 500'000'000;

  // Takes bytes read from the terminal at `now_ns`.
  void Feed(std::string_view bytes, int64_t now_ns);
  // Appends every key and report complete at `now_ns` to `events` in the order sent; bytes that waited
  // kSequenceWaitNs (kIntroducedSequenceWaitNs after an introducer) count as they stand, and a sequence past its cap
  // gives nothing. Each byte costs a bounded amount of work however the bytes arrive.
  void DecodeEvents(int64_t now_ns, std::vector<TerminalEvent>& events);
  // As DecodeEvents, but appends only the keys to `keys`: reports are dropped.
  void Decode(int64_t now_ns, KeyQueue& keys);
  // When the bytes still waiting must be taken as they stand, or -1 when none wait.
  int64_t PendingDeadlineNs() const;
  // Notes that a cursor position report was asked for: until one comes, ESC [ 1 ; m R is read as that report, not
  // as F3 with modifiers. An answer to the primary device attributes query (which every terminal answers, and in
  // order) ends the wait, so a query for both learns that a position report that did not come will not come.
  void AwaitCursorPositionReport();
  // Reads a byte 0xE0-0xFF as Alt with the character of its low seven bits, as a terminal sends Alt with a
  // lowercase letter where Meta sets the eighth bit; for terminals known to do that and to send no UTF-8.
  void SetAltSetsEighthBit(bool on) { alt_sets_eighth_bit_ = on; }
  // The storage held for bytes not yet decoded: after a decode, at most a few strings' worth however long a
  // sequence goes on.
  size_t HeldBytes() const { return pending_.capacity(); }
  // The bytes looked at so far, each time one is looked at: the decoding's cost.
  uint64_t BytesExamined() const { return bytes_examined_; }

 private:
  // Reads the sequence held, once a byte may have ended it or, with `no_more_coming`, as it stands.
  void ReadFrame(bool no_more_coming, std::vector<TerminalEvent>& events);
  // How long the sequence held waits for its next byte.
  int64_t WaitNs() const;

  // Bytes fed and not yet decoded: the sequence held from frame_start_, the frame has taken them up to taken_.
  std::string pending_;
  size_t frame_start_ = 0;
  size_t taken_ = 0;
  SequenceFrame frame_;
  bool alt_sets_eighth_bit_ = false;
  int64_t last_feed_ns_ = 0;
  int cursor_position_reports_awaited_ = 0;
  uint64_t bytes_examined_ = 0;
  std::vector<TerminalEvent> decoded_;  // Decode's events, kept to reuse their storage
};

}  // namespace platform
