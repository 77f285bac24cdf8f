// Driver images: building the built-in 256-colour driver's image and checking
// any image before it is registered.
//
// Layout: "DZDRV" magic, format version 1, name length, 8 name bytes (zero
// padded), mode count, then width and height (16-bit little endian) of each
// mode, then a 32-bit little-endian FNV-1a checksum of everything before it.
#include "platform/graphics/driver_image.h"

#include <cctype>
#include <cstring>

namespace platform {
namespace {

// Turns a driver description into a byte image and back, with one layout shared by both
// directions. BuildDriverImage writes the fields in order and appends the checksum;
// ReadDriverImage checks the size, mark, version and checksum before it takes out the name and
// modes. The built-in image comes from the same writer, so the reader's checks apply to it too. A
// layout change has to reach the writer, the reader and the size constants together.
constexpr char kMagic[] = "DZDRV";
constexpr size_t kMagicSize = sizeof(kMagic) - 1;
constexpr uint8_t kFormatVersion = 1;
constexpr size_t kNameField = 8;
// 5 + 1 + 1 + 8 + 1 = 16 bytes, so the mode count is byte 15 and the mode table starts at byte 16.
constexpr size_t kHeaderSize = kMagicSize + 1 + 1 + kNameField + 1;

uint32_t Checksum(const uint8_t* bytes, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

uint16_t Read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

void Append16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

std::optional<DriverDescription> ReadDriverImage(DriverImage image) {
  // The 4 is the checksum; with at least 20 bytes present, every fixed header field can be read
  // below.
  if (image.bytes == nullptr || image.size < kHeaderSize + 4) return std::nullopt;
  const uint8_t* bytes = image.bytes;
  if (std::memcmp(bytes, kMagic, kMagicSize) != 0 || bytes[kMagicSize] != kFormatVersion) return std::nullopt;
  const size_t name_length = bytes[kMagicSize + 1];
  if (name_length < 1 || name_length > kNameField) return std::nullopt;
  const size_t mode_count = bytes[kHeaderSize - 1];
  const size_t body_size = kHeaderSize + 4 * mode_count;
  // The exact match keeps the checksum and mode reads inside the buffer and refuses trailing
  // bytes: six modes need 16 + 24 + 4 = 44.
  if (mode_count == 0 || image.size != body_size + 4) return std::nullopt;
  const uint32_t stored = Read16(bytes + body_size) | uint32_t{Read16(bytes + body_size + 2)} << 16;
  if (stored != Checksum(bytes, body_size)) return std::nullopt;

  DriverDescription driver;
  const uint8_t* name = bytes + kMagicSize + 2;
  for (size_t i = 0; i < name_length; ++i) {
    // Installed names are stored in upper case, so a lower-case name here could never match one.
    if (!std::isupper(name[i]) && !std::isdigit(name[i])) return std::nullopt;
    driver.name.push_back(static_cast<char>(name[i]));
  }
  for (size_t mode = 0; mode < mode_count; ++mode) {
    const uint8_t* size = bytes + kHeaderSize + 4 * mode;
    driver.modes.push_back(DriverModeSize{Read16(size), Read16(size + 2)});
  }
  return driver;
}

std::vector<uint8_t> BuildDriverImage(const DriverDescription& driver) {
  std::vector<uint8_t> bytes(kMagic, kMagic + kMagicSize);
  bytes.push_back(kFormatVersion);
  bytes.push_back(static_cast<uint8_t>(driver.name.size()));
  for (size_t i = 0; i < kNameField; ++i) {
    bytes.push_back(i < driver.name.size() ? static_cast<uint8_t>(driver.name[i]) : 0);
  }
  bytes.push_back(static_cast<uint8_t>(driver.modes.size()));
  for (const DriverModeSize& mode : driver.modes) {
    Append16(bytes, mode.width);
    Append16(bytes, mode.height);
  }
  const uint32_t checksum = Checksum(bytes.data(), bytes.size());
  Append16(bytes, static_cast<uint16_t>(checksum & 0xFFFF));
  Append16(bytes, static_cast<uint16_t>(checksum >> 16));
  return bytes;
}

}  // namespace platform

DriverImage Bgi256DriverImage() {
  // The returned DriverImage only points at these bytes; being static, they outlive the call.
  static const std::vector<uint8_t> image = platform::BuildDriverImage(platform::DriverDescription{
      "BGI256", {{320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}, {2048, 1024}}});
  return DriverImage{image.data(), image.size()};
}
