// The video card's memory: the text page with its cursor, or the 256-colour
// framebuffer with its palette, and which of the two is on the screen.
// Console and graphics write it; display backends only read it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextCellCount = kTextColumns * kTextRows;

// One character cell: the code page 437 character and its attribute byte
// (bits 0-3 character colour, 4-6 background, 7 blink).
struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const TextCell& other) const {
    return character == other.character && attribute == other.attribute;
  }
  bool operator!=(const TextCell& other) const { return !(*this == other); }
};

// One palette entry of the DAC: three 6-bit components, 0 to 63.
struct PaletteColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const PaletteColour& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
  bool operator!=(const PaletteColour& other) const { return !(*this == other); }
};

// The DAC's 256 entries.
using Palette = std::array<PaletteColour, 256>;

enum class ScreenMode { kText, kGraphics };

// Recent pixel writes, so that a display can update only what changed.
// A reader remembers `whole_picture_epoch` and `plot_count` from its last
// look; when the epoch moved, or more plots came than the ring holds, it
// must take the whole framebuffer again.
struct PlotJournal {
  static constexpr uint32_t kCapacity = 1u << 16;
  std::vector<uint32_t> pixel_offsets = std::vector<uint32_t>(kCapacity);
  uint64_t plot_count = 0;
  uint64_t whole_picture_epoch = 0;

  void RecordPlot(uint32_t pixel_offset) {
    pixel_offsets[plot_count % kCapacity] = pixel_offset;
    ++plot_count;
  }
  void RecordWholePicture() { ++whole_picture_epoch; }
};

struct VideoState {
  ScreenMode mode = ScreenMode::kText;

  // Text page, row by row; survives while graphics is shown.
  std::array<TextCell, kTextCellCount> text{};
  int cursor_column = 0;  // 0-based
  int cursor_row = 0;     // 0-based
  uint64_t text_generation = 0;  // grows on every change of cells or cursor

  // Graphics page: one palette index a pixel, row by row.
  int graphics_width = 0;
  int graphics_height = 0;
  std::vector<uint8_t> framebuffer;
  Palette palette{};
  uint64_t palette_generation = 0;  // grows only when an entry really changes
  PlotJournal plots;

  const TextCell& CellAt(int column, int row) const { return text[row * kTextColumns + column]; }
  TextCell& CellAt(int column, int row) { return text[row * kTextColumns + column]; }
};

}  // namespace platform
