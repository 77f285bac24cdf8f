// Graphics frames: geometry, colour codes and the cell-by-cell update.
#include "platform/display/terminal/graphics_renderer.h"

#include <algorithm>

#include "platform/display/terminal/ansi_output.h"
#include "platform/display/terminal/colour_mapping.h"

namespace platform {
namespace {

// Turns a graphics screen into terminal output that rewrites only the cells whose colours differ
// from those last written. A change of terminal or picture size refits a centred 4:3 area,
// reconfigures the downscaler and forces a whole repaint. Each frame then goes from pixels to one
// palette index per grid block, from there to terminal colour codes, and last to cells compared
// with shown_. That comparison holds only while the terminal still shows what earlier frames
// wrote.
constexpr const char* kUpperHalfBlock = "\u2580";

}  // namespace

PictureArea FitPictureArea(TerminalSize size, bool half_blocks) {
  // Measured in cell widths: a cell is one wide and two tall.
  const int available_width = std::max(size.columns, 1);
  const int available_height = std::max(size.rows, 1) * 2;
  // For 80 by 25 cells the height counts as 50, so the width is min(80, 66) = 66 and the height
  // 49. That gives 24 rows, a grid 48 high with half blocks or 24 without, and a left margin of 7.
  int width = std::min(available_width, available_height * 4 / 3);
  width = std::max(width, 1);
  int height = std::max(width * 3 / 4, 1);
  height = std::min(height, available_height);

  PictureArea area;
  area.grid_width = width;
  area.columns = width;
  if (half_blocks) {
    area.rows = std::max(height / 2, 1);
    area.grid_height = area.rows * 2;
  } else {
    area.rows = std::max(height / 2, 1);
    area.grid_height = area.rows;
  }
  area.left_column = (std::max(size.columns, 1) - area.columns) / 2;
  area.top_row = (std::max(size.rows, 1) - area.rows) / 2;
  return area;
}

// The code is 0xRRGGBB in true colour, otherwise an xterm index from 16 to 255. Codes of the two
// kinds can't be told apart by value, so terminal_colour below must unpack them under the same
// colour depth.
uint32_t GraphicsRenderer::ColourCode(const PaletteColour& colour) const {
  const Rgb rgb = PaletteEntryRgb(colour);
  if (capabilities_.colour_depth == ColourDepth::kTrueColour) {
    return (uint32_t{rgb.red} << 16) | (uint32_t{rgb.green} << 8) | rgb.blue;
  }
  return static_cast<uint32_t>(NearestXterm256Index(rgb));
}

bool GraphicsRenderer::Render(const VideoState& video, const std::array<PaletteColour, 256>& palette, TerminalSize size,
                              std::string& out) {
  if (size != configured_size_ || video.graphics_width != configured_width_ ||
      video.graphics_height != configured_height_) {
    configured_size_ = size;
    configured_width_ = video.graphics_width;
    configured_height_ = video.graphics_height;
    area_ = FitPictureArea(size, half_blocks_);
    downscaler_.Configure(video.graphics_width, video.graphics_height, area_.grid_width, area_.grid_height);
    whole_repaint_ = true;
  }
  const uint32_t black = ColourCode(PaletteColour{0, 0, 0});
  if (whole_repaint_) {
    // The erase below leaves every cell black, so only the others need writing.
    shown_.assign(size_t{static_cast<size_t>(area_.columns)} * area_.rows, (uint64_t{black} << 32) | black);
  }
  // Update must come first, since the brightest indices are chosen from the blocks it brings up to
  // date.
  downscaler_.Update(video);
  downscaler_.BrightestIndices(palette, brightest_);

  // The palette's colour codes, worked out once a frame.
  std::array<uint32_t, 256> codes{};
  for (int index = 0; index < 256; ++index) codes[index] = ColourCode(palette[index]);

  const bool true_colour = capabilities_.colour_depth == ColourDepth::kTrueColour;
  auto terminal_colour = [true_colour](uint32_t code) {
    TerminalColour colour;
    if (true_colour) {
      colour.kind = TerminalColour::Kind::kRgb;
      colour.red = static_cast<uint8_t>(code >> 16);
      colour.green = static_cast<uint8_t>(code >> 8);
      colour.blue = static_cast<uint8_t>(code);
    } else {
      colour.kind = TerminalColour::Kind::kIndexed;
      colour.index = static_cast<uint8_t>(code);
    }
    return colour;
  };

  std::string& cells = cells_;
  cells.clear();
  AnsiOutput output(cells);
  const bool whole = whole_repaint_;
  if (whole) {
    // The margins around the 4:3 area stay black, as on the PC monitor.
    output.ResetAttributes();
    // Set before the erase because terminals with background colour erase fill the cleared cells
    // with the current background.
    output.SetBackground(terminal_colour(black));
    output.EraseScreen();
  }
  // The fitted area is at least one cell even for an empty terminal; this clipping then leaves
  // nothing to draw.
  const int visible_rows = std::min(area_.rows, std::max(size.rows - area_.top_row, 0));
  const int visible_columns = std::min(area_.columns, std::max(size.columns - area_.left_column, 0));
  for (int row = 0; row < visible_rows; ++row) {
    int next_column = -1;  // where the terminal's cursor stands after the last cell written
    for (int column = 0; column < visible_columns; ++column) {
      uint32_t upper;
      uint32_t lower;
      if (half_blocks_) {
        upper = codes[brightest_[size_t{static_cast<size_t>(2 * row)} * area_.grid_width + column]];
        lower = codes[brightest_[size_t{static_cast<size_t>(2 * row + 1)} * area_.grid_width + column]];
      } else {
        upper = lower = codes[brightest_[size_t{static_cast<size_t>(row)} * area_.grid_width + column]];
      }
      // Comparing colour codes, not palette indices, means a palette change that ends in the same
      // terminal colours writes nothing.
      const uint64_t cell = (uint64_t{upper} << 32) | lower;
      uint64_t& shown = shown_[size_t{static_cast<size_t>(row)} * area_.columns + column];
      if (cell == shown) continue;
      shown = cell;
      if (column != next_column) output.MoveTo(area_.top_row + row, area_.left_column + column);
      // A space shows only background, so the foreground needn't be set.
      if (upper == lower) {
        output.SetBackground(terminal_colour(lower));
        output.Text(" ");
      } else {
        CellStyle style;
        style.foreground = terminal_colour(upper);
        style.background = terminal_colour(lower);
        output.SetStyle(style);
        output.Text(kUpperHalfBlock);
      }
      // After the terminal's last column the cursor may wait to wrap, so -1, which matches no
      // column, forces a MoveTo.
      next_column = area_.left_column + column + 1 < size.columns ? column + 1 : -1;
    }
  }
  whole_repaint_ = false;
  // With no cell changed, out stays untouched, without even an empty synchronized update.
  if (cells.empty()) return false;
  AnsiOutput frame(out);
  frame.BeginSynchronizedUpdate();
  out.append(cells);
  frame.EndSynchronizedUpdate();
  return true;
}

}  // namespace platform
