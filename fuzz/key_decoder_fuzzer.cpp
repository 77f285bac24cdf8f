// Fuzzes the terminal key decoder with random bytes and timings: nothing
// may crash, every byte must be consumed, every key must be a PC key, and
// the same bytes split at any point must give the same keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/terminal/key_decoder.h"

namespace {

constexpr int64_t kLongAfterNs = int64_t{1} << 40;
constexpr uint8_t kHighestScanCode = 0xA6;  // Alt+Enter on the keypad, the last PC extended key

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<platform::PcKey> DecodeInPieces(const std::string& bytes, size_t split, int64_t second_piece_ns) {
  platform::KeyDecoder decoder;
  platform::KeyQueue keys;
  decoder.Feed(std::string_view(bytes).substr(0, split), 0);
  decoder.Decode(0, keys);
  decoder.Feed(std::string_view(bytes).substr(split), second_piece_ns);
  decoder.Decode(second_piece_ns, keys);
  decoder.Decode(kLongAfterNs, keys);
  Require(decoder.PendingDeadlineNs() == -1);  // every byte consumed
  return std::vector<platform::PcKey>(keys.begin(), keys.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t split = data[0] % size;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<platform::PcKey> whole = DecodeInPieces(bytes, 0, 0);
  for (const platform::PcKey& key : whole) {
    Require(key.character == 0 ? key.scan_code <= kHighestScanCode : key.scan_code == 0);
  }
  // Bytes that arrive together decode the same wherever the reads split them.
  Require(DecodeInPieces(bytes, split % (bytes.size() + 1), 0) == whole);

  // With a long gap between the pieces, keys still come one for each
  // sequence: the gap may end a sequence early, but never loses bytes.
  platform::KeyDecoder decoder;
  platform::KeyQueue keys;
  int64_t now_ns = 0;
  size_t position = 0;
  while (position < bytes.size()) {
    const uint8_t shape = static_cast<uint8_t>(bytes[position]);
    const size_t piece = 1 + shape % 8;
    decoder.Feed(std::string_view(bytes).substr(position, piece), now_ns);
    position += piece;
    now_ns += (shape / 8 % 4) * 20'000'000;
    decoder.Decode(now_ns, keys);
  }
  decoder.Decode(now_ns + kLongAfterNs, keys);
  Require(decoder.PendingDeadlineNs() == -1);
  Require(keys.size() <= bytes.size());
  return 0;
}
