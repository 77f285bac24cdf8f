// Fuzzes the terminal key decoder with random bytes and timings, with and
// without Alt letters in bytes E0-FF: nothing may crash, every byte must be
// consumed, every key must be a PC key, the same bytes split at any point
// must give the same keys and reports, and the memory held and the bytes
// looked at per byte fed stay within bounds, also for a flood of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "platform/display/terminal/key_decoder.h"

namespace {

constexpr int64_t kLongAfterNs = int64_t{1} << 40;
constexpr uint8_t kHighestScanCode = 0xA6;  // Alt+Enter on the keypad, the last PC extended key
constexpr size_t kMostParameters = 16;
// What the decoder may hold after a decode, and look at per byte fed, whatever comes.
constexpr size_t kMostBytesHeld = 4 * platform::kLongestStringBytes;
constexpr uint64_t kMostExaminedPerByte = 8;
// A flood of the input's body after its first two bytes (an introducer, say): longer than any cap.
constexpr size_t kFloodBytes = platform::kLongestStringBytes + 1024;

void Require(bool condition) {
  if (!condition) std::abort();
}

// How the decoder is set: the cursor position reports it awaits, and whether it reads bytes E0-FF as Alt letters,
// as for a terminal whose Meta sets the eighth bit.
struct DecoderSetting {
  int awaited_position_reports = 0;
  bool alt_sets_eighth_bit = false;
};

platform::KeyDecoder Decoder(const DecoderSetting& setting) {
  platform::KeyDecoder decoder;
  decoder.SetAltSetsEighthBit(setting.alt_sets_eighth_bit);
  for (int report = 0; report < setting.awaited_position_reports; ++report) decoder.AwaitCursorPositionReport();
  return decoder;
}

std::vector<platform::TerminalEvent> DecodeInPieces(const std::string& bytes, size_t split, int64_t second_piece_ns,
                                                    const DecoderSetting& setting) {
  platform::KeyDecoder decoder = Decoder(setting);
  std::vector<platform::TerminalEvent> events;
  decoder.Feed(std::string_view(bytes).substr(0, split), 0);
  decoder.DecodeEvents(0, events);
  decoder.Feed(std::string_view(bytes).substr(split), second_piece_ns);
  decoder.DecodeEvents(second_piece_ns, events);
  decoder.DecodeEvents(kLongAfterNs, events);
  Require(decoder.PendingDeadlineNs() == -1);  // every byte consumed
  Require(decoder.HeldBytes() <= kMostBytesHeld);
  Require(decoder.BytesExamined() <= kMostExaminedPerByte * bytes.size());
  return events;
}

void RequireWellFormed(const std::vector<platform::TerminalEvent>& events, size_t byte_count) {
  Require(events.size() <= byte_count);
  for (const platform::TerminalEvent& event : events) {
    if (const platform::PcKey* key = std::get_if<platform::PcKey>(&event)) {
      Require(key->character == 0 ? key->scan_code <= kHighestScanCode : key->scan_code == 0);
    } else {
      const platform::TerminalReport& report = std::get<platform::TerminalReport>(event);
      Require(report.parameters.size() <= kMostParameters);
      Require(report.text.size() < byte_count);
    }
  }
}

// Feeds `bytes` in pieces of 1-8 bytes with gaps of 0-60 ms, both shaped by the bytes, decoding after each: the
// memory held stays within its bound after every decode, the work within a constant per byte.
void DecodeInShapedPieces(const std::string& bytes, const DecoderSetting& setting) {
  platform::KeyDecoder decoder = Decoder(setting);
  std::vector<platform::TerminalEvent> events;
  int64_t now_ns = 0;
  size_t position = 0;
  while (position < bytes.size()) {
    const uint8_t shape = static_cast<uint8_t>(bytes[position]);
    const size_t piece = 1 + shape % 8;
    decoder.Feed(std::string_view(bytes).substr(position, piece), now_ns);
    position += piece;
    now_ns += (shape / 8 % 4) * 20'000'000;
    decoder.DecodeEvents(now_ns, events);
    Require(decoder.HeldBytes() <= kMostBytesHeld);
  }
  decoder.DecodeEvents(now_ns + kLongAfterNs, events);
  Require(decoder.PendingDeadlineNs() == -1);
  Require(decoder.BytesExamined() <= kMostExaminedPerByte * bytes.size());
  RequireWellFormed(events, bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t split = data[0] % size;
  const DecoderSetting setting{data[0] / 64, (data[0] & 0x20) != 0};
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<platform::TerminalEvent> whole = DecodeInPieces(bytes, 0, 0, setting);
  RequireWellFormed(whole, bytes.size());
  // Bytes that arrive together decode the same wherever the reads split them.
  Require(DecodeInPieces(bytes, split % (bytes.size() + 1), 0, setting) == whole);

  // The keys alone are the keys among the events.
  platform::KeyDecoder keys_only = Decoder(setting);
  platform::KeyQueue keys;
  keys_only.Feed(bytes, 0);
  keys_only.Decode(0, keys);
  keys_only.Decode(kLongAfterNs, keys);
  size_t key_at = 0;
  for (const platform::TerminalEvent& event : whole) {
    if (const platform::PcKey* key = std::get_if<platform::PcKey>(&event)) {
      Require(key_at < keys.size() && keys[key_at] == *key);
      ++key_at;
    }
  }
  Require(key_at == keys.size());

  // With a long gap between the pieces, events still come one for each
  // sequence: the gap may end a sequence early, but never loses bytes.
  DecodeInShapedPieces(bytes, setting);

  // The first two bytes, then the rest over and over: a sequence or string without end, fed in small pieces.
  if (bytes.size() > 2) {
    std::string flood = bytes.substr(0, 2);
    while (flood.size() < kFloodBytes) flood.append(bytes, 2);
    DecodeInShapedPieces(flood, setting);
  }
  return 0;
}
