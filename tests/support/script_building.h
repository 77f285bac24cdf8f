// Builds key scripts for the memory display: keys typed at the menu, keys
// held back until a given show step or clock time, extended keys and
// interrupt signals.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/memory/memory_display.h"

namespace testing_support {

// A key typed as soon as every key before it was typed.
inline platform::ScriptedKey Key(char character) {
  platform::ScriptedKey key;
  key.key = platform::CharacterKey(static_cast<uint8_t>(character));
  return key;
}

// A key without a character (0 and then scan_code), typed at once.
inline platform::ScriptedKey Extended(uint8_t scan_code) {
  platform::ScriptedKey key;
  key.key = platform::ExtendedKey(scan_code);
  return key;
}

// A key typed once the show has polled the keyboard `poll` times, that is at the end of step `poll`.
inline platform::ScriptedKey AtStep(platform::ScriptedKey key, uint64_t poll, bool snapshot_before = false) {
  key.not_before_poll = poll;
  key.snapshot_before = snapshot_before;
  return key;
}
inline platform::ScriptedKey AtStep(char character, uint64_t poll, bool snapshot_before = false) {
  return AtStep(Key(character), poll, snapshot_before);
}

// A key held back until the display's clock reaches `time_ns`.
inline platform::ScriptedKey AtTime(platform::ScriptedKey key, int64_t time_ns, bool snapshot_before = false) {
  key.not_before_ns = time_ns;
  key.snapshot_before = snapshot_before;
  return key;
}
inline platform::ScriptedKey AtTime(char character, int64_t time_ns, bool snapshot_before = false) {
  return AtTime(Key(character), time_ns, snapshot_before);
}

// A menu key typed only after the `show_number`th show has surely ended:
// the clock is then far past any show of a test, so the key is not typed
// ahead but waited for at the welcome page.
inline platform::ScriptedKey AfterShow(char character, int show_number) {
  constexpr int64_t kFarLaterNs = int64_t{1'000'000} * 1'000'000'000;  // 10^6 s of virtual time
  return AtTime(character, kFarLaterNs * show_number);
}

// The keys typed one by one, each a second after the one before, so that
// the program waits at the welcome page for every one of them.
inline std::vector<platform::ScriptedKey> OneAtATime(std::vector<platform::ScriptedKey> keys) {
  int64_t time_ns = 0;
  for (platform::ScriptedKey& key : keys) {
    time_ns += 1'000'000'000;
    key.not_before_ns = time_ns;
  }
  return keys;
}

// An interrupt signal raised from outside, at the end of step `poll` (0: at once).
inline platform::ScriptedKey InterruptAtStep(uint64_t poll) {
  platform::ScriptedKey key;
  key.interrupt_signal = true;
  key.not_before_poll = poll;
  return key;
}

}  // namespace testing_support
