// The keyboard and the pause: extended keys read as 0 and a pending scan
// code, KeyWaiting that takes nothing, and PauseMs against one absolute
// deadline with the keys typed meanwhile kept in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "tests/support/script_building.h"
#include "tests/support/started_machine.h"

namespace {

using testing_support::AtTime;
using testing_support::Extended;
using testing_support::Key;
using testing_support::StartedMachine;

constexpr int64_t kMs = 1'000'000;

// ReadKeyChar waits when nothing is queued, so count must not exceed what the script supplies; an
// extended key supplies two characters. The string keeps the zeros, as it carries its own length.
std::string ReadKeys(int count) {
  std::string read;
  for (int i = 0; i < count; ++i) read.push_back(ReadKeyChar());
  return read;
}

TEST(Keyboard, AnExtendedKeyReadsAsZeroThenItsScanCode) {
  StartedMachine started({Extended(0x3B), Key('a'), Extended(0x31), Key('b')});
  // The length 6 is given because the text holds zeros, at which a plain C string would end. The
  // literal is split after \x3B and \x31 since a and b are hex digits and would join the escape.
  EXPECT_EQ(ReadKeys(6), std::string("\0\x3B"
                                     "a\0\x31"
                                     "b",
                                     6));
}

TEST(Keyboard, APendingScanCodeCountsAsWaitingAndIsReadWithoutWaiting) {
  // The script ends after the key, so a wait for another key would end the program.
  StartedMachine started({Extended(0x48)});
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 0x48);
  EXPECT_FALSE(KeyWaiting());
}

TEST(Keyboard, KeyWaitingTakesNothing) {
  StartedMachine started({Key('x'), Key('y')});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 'x');
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 'y');
  EXPECT_FALSE(KeyWaiting());
}

TEST(Keyboard, KeyWaitingIsFalseUntilAKeyHasBeenTyped) {
  StartedMachine started({AtTime('k', 5 * kMs)});
  EXPECT_FALSE(KeyWaiting());
  PauseMs(4);
  EXPECT_FALSE(KeyWaiting());
  // 4 + 1 ms reaches the 5 ms at which the key is typed, so a key due exactly now already counts
  // as waiting.
  PauseMs(1);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 'k');
}

TEST(Pause, WaitsTheGivenMillisecondsAndZeroReturnsAtOnce) {
  // 65535 is the largest uint16_t; in nanoseconds it is 65535000000, which would overflow 32-bit
  // arithmetic.
  for (uint16_t milliseconds : {0, 1, 13, 145, 65535}) {
    SCOPED_TRACE(milliseconds);
    StartedMachine started;
    const int64_t start_ns = started.display.NowNs();
    PauseMs(milliseconds);
    EXPECT_EQ(started.display.NowNs() - start_ns, milliseconds * kMs);
    // A zero pause must not count as a pause at all, while the longest one still counts once.
    EXPECT_EQ(started.display.PauseCount(), milliseconds == 0 ? 0u : 1u);
  }
}

TEST(Pause, KeysTypedDuringItStayQueuedInOrder) {
  // The first pause ends at 10 ms, before c is typed; the second ends at 30 ms, just as it is.
  StartedMachine started(
      {AtTime('a', 2 * kMs), AtTime(Extended(0x3B), 3 * kMs), AtTime('b', 4 * kMs), AtTime('c', 30 * kMs)});
  PauseMs(10);
  EXPECT_EQ(ReadKeys(4), std::string("a\0\x3B"
                                     "b",
                                     4));
  EXPECT_FALSE(KeyWaiting());
  PauseMs(20);
  EXPECT_EQ(ReadKeyChar(), 'c');
}

// A display that wakes from its waits early, as a signal would make it.
class EarlyWakingDisplay : public platform::MemoryDisplay {
 public:
  EarlyWakingDisplay(std::vector<platform::ScriptedKey> script, int early_wakes)
      : MemoryDisplay(std::move(script)), early_wakes_left_(early_wakes) {}
  platform::EndRequest WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                 platform::KeyQueue& keys) override {
    deadlines_ns.push_back(deadline_ns);
    if (early_wakes_left_ > 0) {
      --early_wakes_left_;
      // Waits for half the time left, passing keys on so that those typed by then are collected. A
      // 12 ms pause with three early wakes stops at 6, 9 and 10.5 ms before the full wait to 12.
      return MemoryDisplay::WaitUntil(video, NowNs() + (deadline_ns - NowNs()) / 2, keys);
    }
    return MemoryDisplay::WaitUntil(video, deadline_ns, keys);
  }
  std::vector<int64_t> deadlines_ns;

 private:
  int early_wakes_left_;
};

TEST(Pause, EarlyWakeUpsNeitherShortenNorLengthenItAndKeepTheDeadlineOfTheCall) {
  EarlyWakingDisplay display({AtTime('p', 1 * kMs), AtTime('q', 6 * kMs), AtTime('r', 9 * kMs)}, 3);
  platform::Machine machine(display);
  platform::StartPlatform(machine);
  platform::SetProcessEnd(testing_support::ProgramEndedInsideTestProcess);
  const int64_t start_ns = display.NowNs();
  PauseMs(12);
  EXPECT_EQ(display.NowNs(), start_ns + 12 * kMs);
  ASSERT_EQ(display.deadlines_ns.size(), 4u);
  // Three early wakes and the final wait make four calls. A deadline worked out afresh after the
  // wake at 6 ms would be 18 ms; each call must be given the original one.
  for (int64_t deadline_ns : display.deadlines_ns) EXPECT_EQ(deadline_ns, start_ns + 12 * kMs);
  EXPECT_EQ(ReadKeys(3), "pqr");
}

}  // namespace
