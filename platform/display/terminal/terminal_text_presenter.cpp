// Cell-by-cell updates of the text page, each inside one synchronized
// update where the terminal knows them, so that it never shows half a change.
#include "platform/display/terminal/terminal_text_presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/display/keyboard/code_page_437.h"
#include "platform/display/terminal/colour_mapping.h"

namespace platform {
namespace {

// The exact VGA colour where 24-bit colour is known; else the nearest of the xterm entries whose colours are fixed,
// not the 16 that terminals theme; with fewer than 256 colours the 16 in PC order, whatever the theme made of them.
TerminalColour TextColour(int pc_colour, ColourDepth depth) {
  TerminalColour colour;
  switch (depth) {
    case ColourDepth::kTrueColour: {
      const Rgb rgb = VgaTextColour(pc_colour);
      colour.kind = TerminalColour::Kind::kRgb;
      colour.red = rgb.red;
      colour.green = rgb.green;
      colour.blue = rgb.blue;
      break;
    }
    case ColourDepth::kIndexed256:
      colour.kind = TerminalColour::Kind::kIndexed;
      colour.index = static_cast<uint8_t>(NearestXterm256IndexForPcColour(pc_colour));
      break;
    case ColourDepth::kSixteen:
      colour.kind = TerminalColour::Kind::kAnsi;
      colour.index = static_cast<uint8_t>(AnsiColourForPcColour(pc_colour));
      break;
  }
  return colour;
}

bool FitsPage(TerminalSize size) { return size.columns >= kTextColumns && size.rows >= kTextRows; }

}  // namespace

CellStyle TerminalTextPresenter::StyleForAttribute(uint8_t attribute) const {
  CellStyle style;
  style.foreground = TextColour(attribute & 0x0F, capabilities_.colour_depth);
  style.background = TextColour((attribute >> 4) & 0x07, capabilities_.colour_depth);
  style.blink = (attribute & 0x80) != 0;
  return style;
}

bool TerminalTextPresenter::PresentEnlargeRequest(TerminalSize size, std::string& out) {
  if (showing_enlarge_request_ && request_size_ == size) return false;
  showing_enlarge_request_ = true;
  request_size_ = size;
  whole_repaint_ = true;
  AnsiOutput output(out);
  if (capabilities_.synchronized_output) output.BeginSynchronizedUpdate();
  output.HideCursor();
  output.ResetAttributes();
  output.EraseScreen();
  if (size.columns > 0 && size.rows > 0) {
    const int request_length = static_cast<int>(std::strlen(kEnlargeRequest));
    const int shown_length = std::min(request_length, size.columns);
    output.MoveTo(size.rows / 2, (size.columns - shown_length) / 2);
    output.Text(std::string_view(kEnlargeRequest, shown_length));
  }
  if (capabilities_.synchronized_output) output.EndSynchronizedUpdate();
  return true;
}

bool TerminalTextPresenter::Present(const VideoState& video, TerminalSize size, std::string& out,
                                    bool clip_to_small_terminal) {
  if (!FitsPage(size) && !clip_to_small_terminal) return PresentEnlargeRequest(size, out);
  if (showing_enlarge_request_) {
    showing_enlarge_request_ = false;
    whole_repaint_ = true;
  }
  const int visible_columns = std::min(size.columns, kTextColumns);
  const int visible_rows = std::min(size.rows, kTextRows);

  std::string cells;
  AnsiOutput output(cells);
  const bool whole = whole_repaint_;
  if (whole) {
    output.ResetAttributes();
    output.EraseScreen();
  }
  // Where the terminal's cursor stands after the last character written; -1 when not known.
  int at_row = -1;
  int at_column = -1;
  for (int row = 0; row < visible_rows; ++row) {
    for (int column = 0; column < visible_columns; ++column) {
      const TextCell& cell = video.CellAt(column, row);
      TextCell& shown = shown_[row * kTextColumns + column];
      if (!whole && cell == shown) continue;
      if (row != at_row || column != at_column) output.MoveTo(row, column);
      output.SetStyle(StyleForAttribute(cell.attribute));
      std::string glyph;
      AppendPcCharacter(cell.character, capabilities_.utf8, glyph);
      output.Text(glyph);
      shown = cell;
      at_row = row;
      // After the terminal's last column the cursor waits at the edge, so its place is not known.
      at_column = column + 1 < size.columns ? column + 1 : -1;
    }
  }
  whole_repaint_ = false;

  const bool cursor_moved = video.cursor_column != shown_cursor_column_ || video.cursor_row != shown_cursor_row_;
  if (cells.empty() && !cursor_moved && !whole) return false;

  AnsiOutput frame(out);
  if (capabilities_.synchronized_output) frame.BeginSynchronizedUpdate();
  if (!cells.empty()) frame.HideCursor();
  out.append(cells);
  const int cursor_row = std::min(video.cursor_row, std::max(size.rows - 1, 0));
  const int cursor_column = std::min(video.cursor_column, std::max(size.columns - 1, 0));
  frame.MoveTo(cursor_row, cursor_column);
  frame.ShowCursor();
  if (capabilities_.synchronized_output) frame.EndSynchronizedUpdate();
  shown_cursor_column_ = video.cursor_column;
  shown_cursor_row_ = video.cursor_row;
  return true;
}

}  // namespace platform
