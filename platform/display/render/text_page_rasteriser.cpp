// Cells, the 9th column and the blink and cursor cycles of the text mode.
#include "platform/display/render/text_page_rasteriser.h"

#include "platform/display/render/vga_font.h"

namespace platform {
namespace {

constexpr int64_t kFramesPerSecond = 70;
constexpr int64_t kCursorHalfCycleFrames = 8;
constexpr int64_t kBlinkHalfCycleFrames = 16;

int64_t FrameAt(int64_t elapsed_ns) { return elapsed_ns * kFramesPerSecond / 1'000'000'000; }

// The first moment at which the frame counter reaches `frame`.
int64_t FrameStartNs(int64_t frame) { return (frame * 1'000'000'000 + kFramesPerSecond - 1) / kFramesPerSecond; }

// The line-drawing characters join their neighbours across the 9th column.
bool RepeatsEighthColumn(uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

}  // namespace

TextPhases PhasesAt(int64_t elapsed_ns) {
  const int64_t frame = FrameAt(elapsed_ns < 0 ? 0 : elapsed_ns);
  TextPhases phases;
  phases.cursor_shown = (frame / kCursorHalfCycleFrames) % 2 == 0;
  phases.blinking_shown = (frame / kBlinkHalfCycleFrames) % 2 == 0;
  return phases;
}

int64_t NextPhaseChangeNs(int64_t elapsed_ns) {
  const int64_t frame = FrameAt(elapsed_ns < 0 ? 0 : elapsed_ns);
  // The blink half cycle is two cursor half cycles, so the cursor's changes include the blink's.
  const int64_t next_frame = (frame / kCursorHalfCycleFrames + 1) * kCursorHalfCycleFrames;
  return FrameStartNs(next_frame);
}

CellLook LookOfCell(const TextCell& cell, const TextPhases& phases, bool cursor_here) {
  CellLook look;
  look.character = cell.character;
  look.foreground = cell.attribute & 0x0F;
  look.background = (cell.attribute >> 4) & 0x07;
  look.glyph_shown = (cell.attribute & 0x80) == 0 || phases.blinking_shown;
  look.underline = cursor_here && phases.cursor_shown;
  return look;
}

void RasteriseCell(const CellLook& look, int column, int row, uint8_t* picture) {
  const GlyphRows& glyph = kVgaFont8x16[look.character];
  const bool ninth_repeats = RepeatsEighthColumn(look.character);
  uint8_t* cell_top = picture + static_cast<size_t>(row) * kCellHeight * kTextPictureWidth + column * kCellWidth;
  for (int scan_line = 0; scan_line < kCellHeight; ++scan_line) {
    uint8_t* line = cell_top + static_cast<size_t>(scan_line) * kTextPictureWidth;
    const bool cursor_line = look.underline && scan_line >= kCursorFirstScanLine && scan_line <= kCursorLastScanLine;
    if (cursor_line) {
      for (int x = 0; x < kCellWidth; ++x) line[x] = look.foreground;
      continue;
    }
    const uint8_t bits = look.glyph_shown ? glyph[scan_line] : 0;
    for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? look.foreground : look.background;
    line[8] = (ninth_repeats && (bits & 0x01)) ? look.foreground : look.background;
  }
}

}  // namespace platform
