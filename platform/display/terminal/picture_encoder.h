// Writes the picture's changed cells to the terminal in few bytes: of the
// four block glyphs it takes the one that reuses the colours in force, it
// writes next a cell that shares one, and it moves over unchanged cells the
// cheapest way.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/terminal/ansi_output.h"
#include "platform/display/terminal/picture_cell.h"
#include "platform/display/terminal/picture_write_order.h"

namespace platform {

enum class GraphicsEncoding {
  // ▀ or ▄ with the brighter colour in front, █ or a space for one colour, whichever reuses the colours in force,
  // the cells in an order that shares them; cursor-forward or rewriting over unchanged cells.
  kFewestBytes,
  // Every changed cell as ▀ in its two colours or as a space, a cursor move before each run of them: how earlier
  // versions wrote the picture, kept for benchmarks to compare with.
  kUpperHalfBlocks,
};

// Where the picture's cells go on the terminal and what may show them.
struct CellPictureLayout {
  int left_column = 0;  // terminal cell of the picture's first cell, 0-based
  int top_row = 0;
  int columns = 1;  // cells across and down in the picture
  int rows = 1;
  int visible_columns = 1;  // how many of them fit on the terminal
  int visible_rows = 1;
  int terminal_columns = 1;
  bool half_blocks = true;  // the block glyphs can be shown (UTF-8); else each cell is one colour, as a space
  bool true_colour = true;  // colour codes are 24-bit; else xterm indices
};

// The colour a code stands for, as the terminal is told it.
TerminalColour ColourOfCode(uint32_t code, bool true_colour);

class PictureEncoder {
 public:
  // Appends to `output` what brings the terminal's picture from `shown` to `cells` (both row by row,
  // `layout.columns` a row) and makes the visible part of `shown` equal to `cells`.
  void Encode(const CellPictureLayout& layout, GraphicsEncoding encoding, const std::vector<PictureCell>& cells,
              std::vector<PictureCell>& shown, AnsiOutput& output);

 private:
  // Kept to reuse their storage from frame to frame.
  std::vector<uint32_t> changed_cells_;
  std::vector<std::array<uint32_t, 2>> cell_keys_;
  PictureWriteOrder order_;
};

}  // namespace platform
