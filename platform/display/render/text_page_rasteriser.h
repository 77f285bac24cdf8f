// The VGA text mode drawn as the card drew it: 9x16 cells into a 720x400
// picture of text colour indices, with the blink and cursor phases of its
// 70 Hz refresh.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/video_state.h"

namespace platform {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kTextPictureWidth = kTextColumns * kCellWidth;  // 720
constexpr int kTextPictureHeight = kTextRows * kCellHeight;   // 400
constexpr int kCursorFirstScanLine = 13;
constexpr int kCursorLastScanLine = 14;

// Which half of the blink and cursor cycles the screen is in.
struct TextPhases {
  bool blinking_shown = true;  // 16 frames on, 16 off
  bool cursor_shown = true;    // 8 frames on, 8 off
  bool operator==(const TextPhases& other) const {
    return blinking_shown == other.blinking_shown && cursor_shown == other.cursor_shown;
  }
};

// The phases `elapsed_ns` after the text screen was first shown.
TextPhases PhasesAt(int64_t elapsed_ns);
// The first moment after `elapsed_ns` at which either phase changes.
int64_t NextPhaseChangeNs(int64_t elapsed_ns);

// Everything that decides how one cell looks on the screen.
struct CellLook {
  uint8_t character = ' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool glyph_shown = true;  // false while a blinking cell is in its off half
  bool underline = false;   // the cursor is here and in its on half
  bool operator==(const CellLook& other) const {
    return character == other.character && foreground == other.foreground && background == other.background &&
           glyph_shown == other.glyph_shown && underline == other.underline;
  }
  bool operator!=(const CellLook& other) const { return !(*this == other); }
};

// How `cell` looks in `phases`, with the cursor on it or not.
CellLook LookOfCell(const TextCell& cell, const TextPhases& phases, bool cursor_here);

// Draws one cell at (column, row) into `picture`, a 720x400 picture of text colour indices.
void RasteriseCell(const CellLook& look, int column, int row, uint8_t* picture);

}  // namespace platform
