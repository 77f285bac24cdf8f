// The 256-colour picture on the terminal: scaled to the largest 4:3 area
// that fits, two pixels a cell with half blocks (or one a cell without
// UTF-8), writing only the cells whose colours changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/terminal/brightest_downscaler.h"
#include "platform/display/terminal/picture_encoder.h"
#include "platform/display/terminal/terminal_capabilities.h"
#include "platform/display/terminal/terminal_size.h"
#include "platform/video_state.h"

namespace platform {

// Where the picture goes on the terminal: a grid of pixels shown in a block of cells.
struct PictureArea {
  int left_column = 0;
  int top_row = 0;
  int columns = 1;
  int rows = 1;
  int grid_width = 1;   // picture pixels across
  int grid_height = 1;  // picture pixels down: two a row with half blocks
};

// The largest 4:3 area of a terminal of `size`, centred, with cells twice as tall as wide, whose grid has at most
// the picture's `picture_width` x `picture_height` pixels.
PictureArea FitPictureArea(TerminalSize size, bool half_blocks, int picture_width, int picture_height);

class TerminalGraphicsPresenter {
 public:
  explicit TerminalGraphicsPresenter(TerminalCapabilities capabilities,
                                     GraphicsEncoding encoding = GraphicsEncoding::kFewestBytes)
      : capabilities_(capabilities), half_blocks_(capabilities.utf8), encoding_(encoding) {}

  // Forgets what the terminal shows: the next Present paints the screen black and writes every cell.
  void Invalidate() { whole_repaint_ = true; }
  // Writes the picture in `encoding` from the next Present on, which repaints it whole.
  void SetEncoding(GraphicsEncoding encoding) {
    encoding_ = encoding;
    whole_repaint_ = true;
  }
  // Appends to `out` what brings the terminal to `video`'s picture under `palette`; returns false when nothing changed.
  bool Present(const VideoState& video, const std::array<PaletteColour, 256>& palette, TerminalSize size,
               std::string& out);

 private:
  uint32_t ColourCode(const PaletteColour& colour) const;
  // Brings codes_ up to `palette`, working out only the entries that changed since.
  void UpdateColourCodes(const std::array<PaletteColour, 256>& palette);

  TerminalCapabilities capabilities_;
  bool half_blocks_;
  GraphicsEncoding encoding_;
  bool whole_repaint_ = true;
  TerminalSize configured_size_;
  int configured_width_ = -1;
  int configured_height_ = -1;
  PictureArea area_;
  BrightestDownscaler downscaler_;
  std::vector<uint8_t> brightest_;
  // The palette the colour codes were worked out for, and each entry's code.
  std::array<PaletteColour, 256> coded_palette_{};
  std::array<uint32_t, 256> codes_{};
  bool codes_known_ = false;
  // What each cell of the area should show, and what it shows.
  std::vector<PictureCell> picture_;
  std::vector<PictureCell> shown_;
  PictureEncoder encoder_;
  std::string cells_;  // the changed cells of the frame being made, kept to reuse its storage
};

}  // namespace platform
