// The strict UTF-8 decoder against a table of well-formed and ill-formed
// sequences, whole and arriving a byte at a time, and the encoder against it.
#include "platform/display/keyboard/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ReadUtf8Character;
using platform::Utf8Read;
using platform::Utf8Status;

// What one read from the front gives: a code point, or -1 for an invalid stretch, and how many bytes it took.
struct Step {
  // Wider than a code point and signed, so that -1 fits beside every real one.
  long code_point;
  // Counts bytes, not characters; for an invalid stretch it is how far the reader skips before it
  // tries again.
  size_t length;
};

// The lengths of a case's steps must add up to the number of its bytes, since the whole input is
// read to its end.
struct Utf8Case {
  const char* name;
  // A string with a length, so that it can hold a NUL byte. That case uses the constructor with a
  // count, as a literal would end at the NUL.
  std::string bytes;
  std::vector<Step> steps;
};

constexpr long kInvalid = -1;

// An invalid stretch is as long as the bytes could still have begun a character, and at least one
// byte. E2 82 before a letter is one stretch of 2, but E0 80 AF is three of 1, since 80 can't
// follow E0. Literals are split before the letter a because it would be read as another hex digit.
const std::vector<Utf8Case>& Cases() {
  static const std::vector<Utf8Case> cases = {
      {"ASCII", "a", {{'a', 1}}},
      {"NUL", std::string(1, '\0'), {{0, 1}}},
      {"two bytes, lowest", "\xC2\x80", {{0x80, 2}}},
      {"two bytes, highest", "\xDF\xBF", {{0x7FF, 2}}},
      {"e acute", "\xC3\xA9", {{0xE9, 2}}},
      {"three bytes, lowest", "\xE0\xA0\x80", {{0x800, 3}}},
      {"euro sign", "\xE2\x82\xAC", {{0x20AC, 3}}},
      {"last before the surrogates", "\xED\x9F\xBF", {{0xD7FF, 3}}},
      {"first after the surrogates", "\xEE\x80\x80", {{0xE000, 3}}},
      {"byte order mark", "\xEF\xBB\xBF", {{0xFEFF, 3}}},
      {"four bytes, lowest", "\xF0\x90\x80\x80", {{0x10000, 4}}},
      {"emoji", "\xF0\x9F\x98\x80", {{0x1F600, 4}}},
      {"highest code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
      {"overlong slash in two bytes", "\xC0\xAF", {{kInvalid, 1}, {kInvalid, 1}}},
      {"overlong in two bytes, highest", "\xC1\xBF", {{kInvalid, 1}, {kInvalid, 1}}},
      {"overlong slash in three bytes", "\xE0\x80\xAF", {{kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}}},
      {"overlong in three bytes, highest", "\xE0\x9F\xBF", {{kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}}},
      {"overlong in four bytes", "\xF0\x8F\xBF\xBF", {{kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}}},
      {"first surrogate", "\xED\xA0\x80", {{kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}}},
      {"last surrogate", "\xED\xBF\xBF", {{kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {{kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}}},
      {"lead byte F5", "\xF5\x80\x80\x80", {{kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}, {kInvalid, 1}}},
      {"lead byte FF",
       "\xFF"
       "a",
       {{kInvalid, 1}, {'a', 1}}},
      {"stray continuation byte",
       "\x80"
       "a",
       {{kInvalid, 1}, {'a', 1}}},
      {"two bytes cut short by ASCII",
       "\xC3"
       "a",
       {{kInvalid, 1}, {'a', 1}}},
      {"three bytes cut short by ASCII",
       "\xE2\x82"
       "a",
       {{kInvalid, 2}, {'a', 1}}},
      {"four bytes cut short by a new lead", "\xF0\x9F\x98\xC3\xA9", {{kInvalid, 3}, {0xE9, 2}}},
      {"three bytes cut short at the end", "\xE2\x82", {{kInvalid, 2}}},
      {"four bytes cut short at the end", "\xF0\x9F\x98", {{kInvalid, 3}}},
  };
  return cases;
}

// Reads from the front until nothing is left, noting each step.
std::vector<Step> ReadAll(const std::string& bytes) {
  std::vector<Step> steps;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    // True says that no more bytes will come, so the reader has to decide and may not ask to wait.
    const Utf8Read read = ReadUtf8Character(rest, true);
    EXPECT_NE(read.status, Utf8Status::kIncomplete);
    // A read that took nothing would repeat for ever. Leaving here gives too few steps, and the
    // caller's comparison fails.
    if (read.length == 0) break;
    steps.push_back(
        {read.status == Utf8Status::kCharacter ? static_cast<long>(read.code_point) : kInvalid, read.length});
    rest.remove_prefix(read.length);
  }
  return steps;
}

// Makes whole lists comparable and readable in a failure: E2 82 and the letter a give
// (-1,2)(97,1).
std::string Describe(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& step : steps)
    text += "(" + std::to_string(step.code_point) + "," + std::to_string(step.length) + ")";
  return text;
}

TEST(Utf8, WholeInputReadsAsTheTableSays) {
  for (const Utf8Case& utf8_case : Cases()) {
    EXPECT_EQ(Describe(ReadAll(utf8_case.bytes)), Describe(utf8_case.steps)) << utf8_case.name;
  }
}

// Bytes arriving one at a time: a read waits while the bytes so far may still become a character, and once it
// need not wait it is the read of the whole input.
TEST(Utf8, BytesArrivingOneAtATimeWaitOnlyWhileTheyMayStillBecomeACharacter) {
  for (const Utf8Case& utf8_case : Cases()) {
    // Only the first step matters, as each read starts at the front of the input.
    const Step& whole = utf8_case.steps.front();
    for (size_t arrived = 1; arrived <= utf8_case.bytes.size(); ++arrived) {
      const Utf8Read read = ReadUtf8Character(std::string_view(utf8_case.bytes).substr(0, arrived), false);
      // A character is settled once its last byte is there. An invalid stretch may need one byte
      // more: after E2 82 the next byte could still complete it, and only the letter a in third
      // place shows that it can't.
      const bool decided = arrived > whole.length || (arrived == whole.length && whole.code_point != kInvalid);
      if (read.status == Utf8Status::kIncomplete) {
        // Waiting is wrong only once the outcome is settled. Input that ends in the middle of a
        // character may wait to the last byte.
        EXPECT_FALSE(decided) << utf8_case.name << " waits after " << arrived << " bytes";
        continue;
      }
      const long code_point = read.status == Utf8Status::kCharacter ? static_cast<long>(read.code_point) : kInvalid;
      // A reader that gives up early is caught here: E2 alone read as (-1,1) does not match
      // (-1,2).
      EXPECT_EQ(Describe({{code_point, read.length}}), Describe({whole})) << utf8_case.name << " after " << arrived;
    }
  }
}

// The values lie at the edges where the number of bytes changes and on both sides of the
// surrogates. Because the decoder refuses overlong forms, reading the bytes back also shows that
// the shortest form was written.
TEST(Utf8, EncodingGivesTheBytesThatDecodeToTheCodePoint) {
  for (const char32_t code_point : {U'\0', U'a', U'\u0080', U'\u00E9', U'\u07FF', U'\u0800', U'\u20AC', U'\uD7FF',
                                    U'\uE000', U'\uFFFD', U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
    std::string bytes;
    platform::AppendUtf8(code_point, bytes);
    const Utf8Read read = ReadUtf8Character(bytes, true);
    EXPECT_EQ(read.status, Utf8Status::kCharacter) << static_cast<long>(code_point);
    EXPECT_EQ(read.code_point, code_point);
    // Without this, extra bytes after the character would go unnoticed.
    EXPECT_EQ(read.length, bytes.size());
  }
}

}  // namespace
