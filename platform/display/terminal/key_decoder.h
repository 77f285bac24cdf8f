// Turns the bytes a terminal sends for typed keys (xterm, VT, rxvt and Linux
// console sequences, UTF-8 characters) into the keys a PC keyboard gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display/pc_key.h"

namespace platform {

// What a sequence nobody knows, or one cut short, counts as: a single key without a character.
constexpr PcKey kUnknownKey{0, 0};

class KeyDecoder {
 public:
  // How long an escape byte waits for the rest of its sequence before it counts as the Esc key.
  static constexpr int64_t kSequenceWaitNs = 30'000'000;

  // Takes bytes read from the terminal at `now_ns`.
  void Feed(std::string_view bytes, int64_t now_ns);
  // Appends every key complete at `now_ns` to `keys`; bytes that waited kSequenceWaitNs count as they stand.
  void Decode(int64_t now_ns, KeyQueue& keys);
  // When the bytes still waiting must be taken as they stand, or -1 when none wait.
  int64_t PendingDeadlineNs() const;

 private:
  std::string pending_;
  int64_t last_feed_ns_ = 0;
};

// The outcome of reading one key from the front of some bytes.
struct KeyParse {
  size_t consumed = 0;   // 0: the bytes may be the start of a longer sequence
  bool has_key = false;  // false with consumed > 0: bytes dropped
  PcKey key;
};

// Reads one key from the front of `bytes`; with `no_more_coming`, an unfinished sequence is taken as it stands.
KeyParse ParseOneKey(std::string_view bytes, bool no_more_coming);

}  // namespace platform
