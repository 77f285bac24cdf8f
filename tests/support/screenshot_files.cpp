// XWD and PPM decoding. Both formats are simple enough that a few lines
// here replace an image library; anything unexpected gives an empty picture.
#include "tests/support/screenshot_files.h"

#include <bitset>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "tests/support/child_processes.h"

namespace testing_support {
namespace {

// The caller must make sure that four bytes exist from `at`. Each goes through uint8_t first,
// since a signed char of 0x80 or more would otherwise turn negative and spoil the higher bits.
uint32_t ReadBig32(const std::string& data, size_t at) {
  return (uint32_t{static_cast<uint8_t>(data[at])} << 24) | (uint32_t{static_cast<uint8_t>(data[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(data[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(data[at + 3])};
}

// A mask of 0 returns 0 instead of looping forever; ChannelLevel then passes 0 bits on and gets
// level 0.
int ShiftOf(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The level of the channel that `mask` selects in `value`, as 8 bits.
uint32_t ChannelLevel(uint32_t value, uint32_t mask) {
  // The mask's bit count is the channel's width. With mask 0x07E0 the shift is 5 and the width 6,
  // so value 0xFFFF gives 63, which widens to 255.
  return EightBitLevel((value & mask) >> ShiftOf(mask), static_cast<int>(std::bitset<32>(mask).count()));
}

// Reads the next decimal number of a PPM header, skipping white space and comments; -1 when there is none.
long ReadHeaderNumber(const std::string& data, size_t& at) {
  while (at < data.size()) {
    if (data[at] == '#') {
      while (at < data.size() && data[at] != '\n') ++at;
    } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
      ++at;
    } else {
      break;
    }
  }
  long value = -1;
  while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
    // The first digit replaces the -1 that stands for "no number yet"; later ones shift the value
    // by a decimal place.
    value = (value < 0 ? 0 : value * 10) + (data[at] - '0');
    // The limit keeps `value` from overflowing on a long run of digits, and bounds the sizes that
    // ScreenshotFromPpm multiplies.
    if (value > 1'000'000) return -1;
    ++at;
  }
  return value;
}

}  // namespace

Screenshot ScreenshotFromXwd(const std::string& data) {
  Screenshot shot;
  // The furthest header field read below ends at byte 80, so this check covers every ReadBig32
  // call.
  if (data.size() < 100) return shot;
  const uint32_t header_size = ReadBig32(data, 0);
  const uint32_t width = ReadBig32(data, 16);
  const uint32_t height = ReadBig32(data, 20);
  const uint32_t byte_order = ReadBig32(data, 28);
  const uint32_t bits_per_pixel = ReadBig32(data, 44);
  const uint32_t bytes_per_line = ReadBig32(data, 48);
  const uint32_t red_mask = ReadBig32(data, 56);
  const uint32_t green_mask = ReadBig32(data, 60);
  const uint32_t blue_mask = ReadBig32(data, 64);
  const uint32_t colour_count = ReadBig32(data, 76);
  // The pixels follow the header and a colour table of 12 bytes an entry. The sum is done in
  // size_t so that a large count doesn't wrap at 32 bits.
  const size_t image_start = header_size + size_t{colour_count} * 12;
  if ((bits_per_pixel != 32 && bits_per_pixel != 24 && bits_per_pixel != 16) ||
      data.size() < image_start + size_t{bytes_per_line} * height) {
    return shot;
  }
  const int bytes_per_pixel = static_cast<int>(bits_per_pixel / 8);
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.resize(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    // Rows are stepped by the file's own line length, as padding may follow the last pixel of a
    // row.
    const unsigned char* line =
        reinterpret_cast<const unsigned char*>(data.data()) + image_start + size_t{y} * bytes_per_line;
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* bytes = line + size_t{x} * bytes_per_pixel;
      uint32_t value = 0;
      for (int place = 0; place < bytes_per_pixel; ++place) {
        // Order 0 means the lowest byte comes first. The 16-bit bytes 12 34 (hex) read as 0x3412
        // with order 0 and as 0x1234 otherwise.
        const int shift = byte_order == 0 ? 8 * place : 8 * (bytes_per_pixel - 1 - place);
        value |= uint32_t{bytes[place]} << shift;
      }
      shot.pixels[size_t{y} * width + x] = (ChannelLevel(value, red_mask) << 16) |
                                           (ChannelLevel(value, green_mask) << 8) | ChannelLevel(value, blue_mask);
    }
  }
  return shot;
}

Screenshot ScreenshotFromPpm(const std::string& data) {
  Screenshot shot;
  if (data.size() < 2 || data[0] != 'P' || data[1] != '6') return shot;
  size_t at = 2;
  // The three reads share `at` and must stay in the order of the header: width, height, largest
  // value.
  const long width = ReadHeaderNumber(data, at);
  const long height = ReadHeaderNumber(data, at);
  const long largest_value = ReadHeaderNumber(data, at);
  // Exactly one white space character separates the header from the pixels.
  if (width <= 0 || height <= 0 || largest_value != 255 || at >= data.size()) return shot;
  // Only one byte is skipped, since a first pixel byte such as 0x20 or 0x0A would look like white
  // space too.
  ++at;
  const size_t pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // `at` is at most data.size() here, so the subtraction can't wrap. Bytes beyond the last pixel
  // are ignored.
  if (data.size() - at < pixel_count * 3) return shot;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.resize(pixel_count);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data()) + at;
  for (size_t place = 0; place < pixel_count; ++place, bytes += 3) {
    shot.pixels[place] = (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | uint32_t{bytes[2]};
  }
  return shot;
}

bool SaveAsPng(const Screenshot& shot, const std::string& path) {
  // An empty screenshot, which the decoders return on failure, ends here before any file is
  // written.
  if (shot.width <= 0) return false;
  const std::string ppm_path = path + ".ppm";
  {
    // The stream lives in its own block so that it is closed, and its buffer written out, before
    // convert opens the file.
    std::ofstream ppm(ppm_path, std::ios::binary);
    ppm << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    for (const uint32_t pixel : shot.pixels) {
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
      ppm.write(rgb, 3);
    }
    if (!ppm) return false;
  }
  Launch launch;
  // The "ppm:" and "png:" prefixes fix both formats, whatever ending `path` has.
  launch.arguments = {"convert", "ppm:" + ppm_path, "png:" + path};
  // A Launch carries the whole environment, so convert is found only through the PATH given here.
  launch.environment = {"PATH=/usr/local/bin:/usr/bin:/bin"};
  // RunTool returns after convert is done, so the intermediate file can be removed next, whether
  // or not the conversion worked.
  const bool saved = RunTool(launch).exit_code == 0;
  std::remove(ppm_path.c_str());
  return saved;
}

}  // namespace testing_support
