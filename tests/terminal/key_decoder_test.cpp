// The key decoder against a table of what terminals send and what a PC
// keyboard gives for the same keys.
#include "platform/display/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::CharacterKey;
using platform::ExtendedKey;
using platform::KeyDecoder;
using platform::KeyQueue;
using platform::PcKey;

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<PcKey> keys;
};

std::vector<PcKey> DecodeAll(const std::string& bytes, int64_t decode_after_ns) {
  KeyDecoder decoder;
  KeyQueue queue;
  decoder.Feed(bytes, 0);
  decoder.Decode(decode_after_ns, queue);
  return std::vector<PcKey>(queue.begin(), queue.end());
}

std::string Describe(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& key : keys) {
    text += "{" + std::to_string(key.character) + "," + std::to_string(key.scan_code) + "} ";
  }
  return text;
}

const std::vector<KeyCase>& CompleteSequences() {
  static const std::vector<KeyCase> cases = {
      {"F1", "\x1bOP", {ExtendedKey(0x3B)}},
      {"F2", "\x1bOQ", {ExtendedKey(0x3C)}},
      {"F3", "\x1bOR", {ExtendedKey(0x3D)}},
      {"F4", "\x1bOS", {ExtendedKey(0x3E)}},
      {"F1 as CSI 11~", "\x1b[11~", {ExtendedKey(0x3B)}},
      {"F5", "\x1b[15~", {ExtendedKey(0x3F)}},
      {"F6", "\x1b[17~", {ExtendedKey(0x40)}},
      {"F7", "\x1b[18~", {ExtendedKey(0x41)}},
      {"F8", "\x1b[19~", {ExtendedKey(0x42)}},
      {"F9", "\x1b[20~", {ExtendedKey(0x43)}},
      {"F10", "\x1b[21~", {ExtendedKey(0x44)}},
      {"F11", "\x1b[23~", {ExtendedKey(0x85)}},
      {"F12", "\x1b[24~", {ExtendedKey(0x86)}},
      {"Linux console F1", "\x1b[[A", {ExtendedKey(0x3B)}},
      {"Linux console F5", "\x1b[[E", {ExtendedKey(0x3F)}},
      {"Up", "\x1b[A", {ExtendedKey(0x48)}},
      {"Down", "\x1b[B", {ExtendedKey(0x50)}},
      {"Left", "\x1b[D", {ExtendedKey(0x4B)}},
      {"Right", "\x1b[C", {ExtendedKey(0x4D)}},
      {"Up in application mode", "\x1bOA", {ExtendedKey(0x48)}},
      {"Home", "\x1b[H", {ExtendedKey(0x47)}},
      {"Home as 1~", "\x1b[1~", {ExtendedKey(0x47)}},
      {"Home as rxvt 7~", "\x1b[7~", {ExtendedKey(0x47)}},
      {"End", "\x1b[F", {ExtendedKey(0x4F)}},
      {"End as 4~", "\x1b[4~", {ExtendedKey(0x4F)}},
      {"PgUp", "\x1b[5~", {ExtendedKey(0x49)}},
      {"PgDn", "\x1b[6~", {ExtendedKey(0x51)}},
      {"Ins", "\x1b[2~", {ExtendedKey(0x52)}},
      {"Del", "\x1b[3~", {ExtendedKey(0x53)}},
      {"Shift+F1", "\x1b[1;2P", {ExtendedKey(0x54)}},
      {"Ctrl+F1", "\x1b[1;5P", {ExtendedKey(0x5E)}},
      {"Alt+F1", "\x1b[1;3P", {ExtendedKey(0x68)}},
      {"Shift+F5", "\x1b[15;2~", {ExtendedKey(0x58)}},
      {"Ctrl+F10", "\x1b[21;5~", {ExtendedKey(0x67)}},
      {"Alt+F10", "\x1b[21;3~", {ExtendedKey(0x71)}},
      {"Shift+F11", "\x1b[23;2~", {ExtendedKey(0x87)}},
      {"Shift+F12", "\x1b[24;2~", {ExtendedKey(0x88)}},
      {"Ctrl+F11", "\x1b[23;5~", {ExtendedKey(0x89)}},
      {"Alt+F12", "\x1b[24;3~", {ExtendedKey(0x8C)}},
      {"Ctrl+Alt+F1 counts as Alt", "\x1b[1;7P", {ExtendedKey(0x68)}},
      {"Shift+Up is Up", "\x1b[1;2A", {ExtendedKey(0x48)}},
      {"Ctrl+Up", "\x1b[1;5A", {ExtendedKey(0x8D)}},
      {"Ctrl+Down", "\x1b[1;5B", {ExtendedKey(0x91)}},
      {"Ctrl+Left", "\x1b[1;5D", {ExtendedKey(0x73)}},
      {"Ctrl+Right", "\x1b[1;5C", {ExtendedKey(0x74)}},
      {"Ctrl+Home", "\x1b[1;5H", {ExtendedKey(0x77)}},
      {"Ctrl+End", "\x1b[1;5F", {ExtendedKey(0x75)}},
      {"Ctrl+PgUp", "\x1b[5;5~", {ExtendedKey(0x84)}},
      {"Ctrl+PgDn", "\x1b[6;5~", {ExtendedKey(0x76)}},
      {"Ctrl+Ins", "\x1b[2;5~", {ExtendedKey(0x92)}},
      {"Ctrl+Del", "\x1b[3;5~", {ExtendedKey(0x93)}},
      {"Alt+Up", "\x1b[1;3A", {ExtendedKey(0x98)}},
      {"Alt+Up with an escape before", "\x1b\x1b[A", {ExtendedKey(0x98)}},
      {"Alt+Left", "\x1b[1;3D", {ExtendedKey(0x9B)}},
      {"Alt+PgDn", "\x1b[6;3~", {ExtendedKey(0xA1)}},
      {"Alt+Del", "\x1b[3;3~", {ExtendedKey(0xA3)}},
      {"rxvt Shift+Ins", "\x1b[2$", {ExtendedKey(0x52)}},
      {"rxvt Ctrl+PgUp", "\x1b[5^", {ExtendedKey(0x84)}},
      {"Shift+Tab", "\x1b[Z", {ExtendedKey(0x0F)}},
      {"Alt+n", "\x1bn", {ExtendedKey(0x31)}},
      {"Alt+N", "\x1bN", {ExtendedKey(0x31)}},
      {"Alt+1",
       "\x1b"
       "1",
       {ExtendedKey(0x78)}},
      {"Alt+0",
       "\x1b"
       "0",
       {ExtendedKey(0x81)}},
      {"Alt+x", "\x1bx", {ExtendedKey(0x2D)}},
      {"Alt+q", "\x1bq", {ExtendedKey(0x10)}},
      {"Alt+Backspace", "\x1b\x7f", {ExtendedKey(0x0E)}},
      {"Alt+Enter", "\x1b\r", {ExtendedKey(0x1C)}},
      {"Enter", "\r", {CharacterKey(13)}},
      {"Backspace as DEL", "\x7f", {CharacterKey(8)}},
      {"Backspace as BS", "\b", {CharacterKey(8)}},
      {"Tab", "\t", {CharacterKey(9)}},
      {"Ctrl+C", "\x03", {CharacterKey(3)}},
      {"Ctrl+Z", "\x1a", {CharacterKey(26)}},
      {"Ctrl+S", "\x13", {CharacterKey(19)}},
      {"Ctrl+Q", "\x11", {CharacterKey(17)}},
      {"Ctrl+@", std::string(1, '\0'), {ExtendedKey(0x03)}},
      {"letters and digits", "aZ5", {CharacterKey('a'), CharacterKey('Z'), CharacterKey('5')}},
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
      {"keys in one read", "ab\x1b[Ac", {CharacterKey('a'), CharacterKey('b'), ExtendedKey(0x48), CharacterKey('c')}},
      {"unknown tilde number is one key", "\x1b[99~", {platform::kUnknownKey}},
      {"unknown final letter is one key", "\x1b[1;5X", {platform::kUnknownKey}},
      {"a terminal report is one key", "\x1b[?1;2c", {platform::kUnknownKey}},
      {"Ctrl+Alt+letter is one key", "\x1b\x01", {platform::kUnknownKey}},
      {"sequence broken by a control byte is one key, then the byte",
       "\x1b[12\r",
       {platform::kUnknownKey, CharacterKey(13)}},
  };
  return cases;
}

TEST(KeyDecoder, CompleteSequencesNeedNoWait) {
  for (const KeyCase& key_case : CompleteSequences()) {
    EXPECT_EQ(Describe(DecodeAll(key_case.bytes, 0)), Describe(key_case.keys)) << key_case.name;
  }
}

TEST(KeyDecoder, CompleteSequencesDecodeTheSameAfterTheWait) {
  for (const KeyCase& key_case : CompleteSequences()) {
    EXPECT_EQ(Describe(DecodeAll(key_case.bytes, KeyDecoder::kSequenceWaitNs)), Describe(key_case.keys))
        << key_case.name;
  }
}

// Bytes that may be the start of a longer sequence wait; once the wait is over they count as they stand.
TEST(KeyDecoder, UnfinishedBytesWaitThenCountAsOneKey) {
  const std::vector<KeyCase> cases = {
      {"lone Esc", "\x1b", {CharacterKey(27)}},
      {"Esc and [ alone: Alt+[", "\x1b[", {ExtendedKey(0x1A)}},
      {"Esc and O alone: Alt+O", "\x1bO", {ExtendedKey(0x18)}},
      {"two escapes: Alt+Esc", "\x1b\x1b", {ExtendedKey(0x01)}},
      {"cut-off sequence", "\x1b[1;5", {platform::kUnknownKey}},
      {"cut-off Linux console key", "\x1b[[", {platform::kUnknownKey}},
      {"cut-off UTF-8 character", "\xc3", {}},
      {"letter then lone Esc", "q\x1b", {CharacterKey('q'), CharacterKey(27)}},
  };
  for (const KeyCase& key_case : cases) {
    KeyDecoder decoder;
    KeyQueue queue;
    decoder.Feed(key_case.bytes, 1'000);
    decoder.Decode(1'000 + KeyDecoder::kSequenceWaitNs - 1, queue);
    const size_t keys_before_the_wait = queue.size();
    EXPECT_EQ(decoder.PendingDeadlineNs(), 1'000 + KeyDecoder::kSequenceWaitNs) << key_case.name;
    decoder.Decode(1'000 + KeyDecoder::kSequenceWaitNs, queue);
    EXPECT_EQ(Describe(std::vector<PcKey>(queue.begin(), queue.end())), Describe(key_case.keys)) << key_case.name;
    EXPECT_LT(keys_before_the_wait, key_case.keys.empty() ? 1 : key_case.keys.size()) << key_case.name;
    EXPECT_EQ(decoder.PendingDeadlineNs(), -1) << key_case.name;
  }
}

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

TEST(KeyDecoder, EscThenLetterAfterTheWaitAreTwoKeys) {
  KeyDecoder decoder;
  KeyQueue queue;
  decoder.Feed("\x1b", 0);
  decoder.Decode(KeyDecoder::kSequenceWaitNs + 1'000'000, queue);
  decoder.Feed("x", KeyDecoder::kSequenceWaitNs + 2'000'000);
  decoder.Decode(KeyDecoder::kSequenceWaitNs + 2'000'000, queue);
  EXPECT_EQ(Describe(std::vector<PcKey>(queue.begin(), queue.end())), Describe({CharacterKey(27), CharacterKey('x')}));
}

}  // namespace
