// Graphics frames: geometry, colour codes and the cell-by-cell update.
#include "platform/display/terminal/terminal_graphics_presenter.h"

#include <algorithm>

#include "platform/display/terminal/ansi_output.h"
#include "platform/display/terminal/colour_mapping.h"

namespace platform {

PictureArea FitPictureArea(TerminalSize size, bool half_blocks, int picture_width, int picture_height) {
  // Measured in cell widths: a cell is one wide and two tall, a grid pixel one wide and one (half blocks) or two tall.
  // The grid goes no finer than the picture's pixels, so that a frame's memory and work are bounded by the mode,
  // however large the terminal.
  const int grid_pixel_height = half_blocks ? 1 : 2;
  const int available_width = std::min(std::max(size.columns, 1), std::max(picture_width, 1));
  const int available_height = std::min(std::max(size.rows, 1) * 2, std::max(picture_height, 1) * grid_pixel_height);
  int width = std::min(available_width, available_height * 4 / 3);
  width = std::max(width, 1);
  int height = std::max(width * 3 / 4, 1);
  height = std::min(height, available_height);

  PictureArea area;
  area.grid_width = width;
  area.columns = width;
  area.rows = std::max(height / 2, 1);
  area.grid_height = half_blocks ? area.rows * 2 : area.rows;
  area.left_column = (std::max(size.columns, 1) - area.columns) / 2;
  area.top_row = (std::max(size.rows, 1) - area.rows) / 2;
  return area;
}

uint32_t TerminalGraphicsPresenter::ColourCode(const PaletteColour& colour) const {
  const Rgb rgb = PaletteEntryRgb(colour);
  if (capabilities_.colour_depth == ColourDepth::kTrueColour) {
    return (uint32_t{rgb.red} << 16) | (uint32_t{rgb.green} << 8) | rgb.blue;
  }
  return static_cast<uint32_t>(NearestXterm256Index(rgb));
}

void TerminalGraphicsPresenter::UpdateColourCodes(const std::array<PaletteColour, 256>& palette) {
  for (int index = 0; index < 256; ++index) {
    if (codes_known_ && palette[index] == coded_palette_[index]) continue;
    coded_palette_[index] = palette[index];
    codes_[index] = ColourCode(palette[index]);
  }
  codes_known_ = true;
}

bool TerminalGraphicsPresenter::Present(const VideoState& video, const std::array<PaletteColour, 256>& palette,
                                        TerminalSize size, std::string& out) {
  if (size != configured_size_ || video.graphics_width != configured_width_ ||
      video.graphics_height != configured_height_) {
    configured_size_ = size;
    configured_width_ = video.graphics_width;
    configured_height_ = video.graphics_height;
    area_ = FitPictureArea(size, half_blocks_, video.graphics_width, video.graphics_height);
    downscaler_.Configure(video.graphics_width, video.graphics_height, area_.grid_width, area_.grid_height);
    whole_repaint_ = true;
  }
  const uint32_t black = ColourCode(PaletteColour{0, 0, 0});
  const size_t cell_count = static_cast<size_t>(area_.columns) * area_.rows;
  if (whole_repaint_) {
    // The erase below leaves every cell black, so only the others need writing.
    shown_.assign(cell_count, PictureCell{black, black});
  }
  downscaler_.Update(video);
  downscaler_.BrightestIndices(palette, brightest_);
  UpdateColourCodes(palette);

  picture_.resize(cell_count);
  for (int row = 0; row < area_.rows; ++row) {
    // With half blocks a cell shows grid rows 2 row and 2 row + 1; without, grid row `row` in both halves.
    const uint8_t* upper_indices = &brightest_[static_cast<size_t>(half_blocks_ ? 2 * row : row) * area_.grid_width];
    const uint8_t* lower_indices = half_blocks_ ? upper_indices + area_.grid_width : upper_indices;
    PictureCell* cells = &picture_[static_cast<size_t>(row) * area_.columns];
    for (int column = 0; column < area_.columns; ++column) {
      cells[column] = PictureCell{codes_[upper_indices[column]], codes_[lower_indices[column]]};
    }
  }

  CellPictureLayout layout;
  layout.left_column = area_.left_column;
  layout.top_row = area_.top_row;
  layout.columns = area_.columns;
  layout.rows = area_.rows;
  layout.visible_rows = std::min(area_.rows, std::max(size.rows - area_.top_row, 0));
  layout.visible_columns = std::min(area_.columns, std::max(size.columns - area_.left_column, 0));
  layout.terminal_columns = size.columns;
  layout.half_blocks = half_blocks_;
  layout.true_colour = capabilities_.colour_depth == ColourDepth::kTrueColour;

  std::string& cells = cells_;
  cells.clear();
  AnsiOutput output(cells);
  if (whole_repaint_) {
    // The margins around the 4:3 area stay black, as on the PC monitor.
    output.ResetAttributes();
    output.SetBackground(ColourOfCode(black, layout.true_colour));
    output.EraseScreen();
  }
  encoder_.Encode(layout, encoding_, picture_, shown_, output);
  whole_repaint_ = false;
  if (cells.empty()) return false;
  AnsiOutput frame(out);
  if (capabilities_.synchronized_output) frame.BeginSynchronizedUpdate();
  out.append(cells);
  if (capabilities_.synchronized_output) frame.EndSynchronizedUpdate();
  return true;
}

}  // namespace platform
