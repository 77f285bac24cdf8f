// The choice of glyph and move for each changed picture cell: a cell's two
// colours go to the terminal with the brighter as foreground, in the half
// block that puts it where it belongs; a cell of one colour is a space or a
// full block, whichever costs fewer bytes with the next changed cell.
#include "platform/display/terminal/picture_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/display/terminal/colour_mapping.h"

namespace platform {
namespace {

constexpr std::string_view kSpace = " ";
constexpr std::string_view kUpperHalfBlock = "\u2580";
constexpr std::string_view kLowerHalfBlock = "\u2584";
constexpr std::string_view kFullBlock = "\u2588";

// The colours in force on the terminal, as codes.
struct Pen {
  bool known = false;
  uint32_t foreground = kNoColourCode;
  uint32_t background = kNoColourCode;
};

// One way of writing a cell: its glyph in two colours.
struct CellWriting {
  std::string_view glyph;
  uint32_t foreground = kNoColourCode;
  uint32_t background = kNoColourCode;
};

class FewestBytesEncoder {
 public:
  FewestBytesEncoder(const CellPictureLayout& layout, const std::vector<PictureCell>& cells,
                     std::vector<PictureCell>& shown, AnsiOutput& output, std::vector<uint32_t>& changed,
                     std::vector<std::array<uint32_t, 2>>& keys, PictureWriteOrder& order)
      : layout_(layout),
        cells_(cells),
        shown_(shown),
        output_(output),
        changed_(changed),
        keys_(keys),
        order_(order),
        // About what a colour costs in a graphic rendition: "38;2;170;85;0;" or "38;5;130;".
        colour_cost_(layout.true_colour ? 14 : 9) {
    if (const CellStyle* in_force = output.StyleInForce(); in_force != nullptr && !in_force->blink) {
      pen_.known = true;
      pen_.foreground = CodeOf(in_force->foreground);
      pen_.background = CodeOf(in_force->background);
    }
  }

  void Encode() {
    FindChangedCells();
    keys_.resize(changed_.size());
    for (size_t position = 0; position < changed_.size(); ++position) {
      keys_[position] = KeysOf(cells_[changed_[position]]);
    }
    order_.Start(keys_);
    int at_row = -1;
    int at_column = -1;  // the picture column the terminal's cursor stands at; -1 when not known
    long position = -1;  // in changed_, of the cell written last
    for (size_t written = 0; written < changed_.size(); ++written) {
      const std::array<uint32_t, 2> pen_keys = PenKeys();
      position = static_cast<long>(order_.Take(position, pen_keys[0], pen_keys[1]));
      const uint32_t index = changed_[static_cast<size_t>(position)];
      const int row = static_cast<int>(index / static_cast<uint32_t>(layout_.columns));
      const int column = static_cast<int>(index % static_cast<uint32_t>(layout_.columns));
      if (row != at_row) at_column = -1;
      if (column != at_column) MoveOver(row, at_column, column);
      const size_t next = order_.NextUntaken(static_cast<size_t>(position));
      Write(Best(cells_[index], next < changed_.size() ? &cells_[changed_[next]] : nullptr));
      shown_[index] = cells_[index];
      at_row = row;
      // After the terminal's last column the cursor waits at the edge, so its place is not known.
      at_column = layout_.left_column + column + 1 < layout_.terminal_columns ? column + 1 : -1;
    }
  }

 private:
  size_t Index(int row, int column) const { return static_cast<size_t>(row) * layout_.columns + column; }

  uint32_t CodeOf(const TerminalColour& colour) const {
    if (layout_.true_colour && colour.kind == TerminalColour::Kind::kRgb) {
      return (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
    }
    if (!layout_.true_colour && colour.kind == TerminalColour::Kind::kIndexed) return colour.index;
    return kNoColourCode;
  }

  // The visible cells that differ from what is shown, row by row; rows that are the same are skipped whole.
  void FindChangedCells() {
    changed_.clear();
    for (int row = 0; row < layout_.visible_rows; ++row) {
      const size_t start = Index(row, 0);
      const PictureCell* wanted = &cells_[start];
      const PictureCell* now = &shown_[start];
      if (std::memcmp(wanted, now, sizeof(PictureCell) * static_cast<size_t>(layout_.visible_columns)) == 0) continue;
      for (int column = 0; column < layout_.visible_columns; ++column) {
        if (wanted[column] != now[column]) changed_.push_back(static_cast<uint32_t>(start + column));
      }
    }
  }

  // How bright the colour of `code` looks (kNoColourCode: not known, so counted as the brightest).
  uint32_t Brightness(uint32_t code) const {
    if (code == kNoColourCode) return UINT32_MAX;
    if (layout_.true_colour) {
      return LumaOf(Rgb{static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)});
    }
    static const std::array<uint32_t, 256> indexed = [] {
      std::array<uint32_t, 256> table{};
      for (int index = 16; index < 256; ++index) table[index] = LumaOf(Xterm256Colour(index));
      return table;
    }();
    return indexed[code & 0xFF];
  }
  static uint32_t LumaOf(const Rgb& colour) { return 299u * colour.red + 587u * colour.green + 114u * colour.blue; }

  // The ways of writing `cell` after `pen`: at most two. Two colours always go with the brighter one in front, as
  // the upper or the lower half block: terminals that draw the blocks from a font (xterm, st) leave a pixel row at
  // the glyph's edge partly to the background at some font sizes, and a darker background there only makes a lit
  // half look a little smaller, where a brighter one would draw a lit line. So also the full block is only taken
  // on a background no brighter than itself.
  int Writings(const PictureCell& cell, const Pen& pen, CellWriting writings[2]) const {
    if (cell.upper == cell.lower || !layout_.half_blocks) {
      // One colour: a space in it as background, or a full block in it as foreground.
      const uint32_t colour = cell.upper;
      writings[0] = CellWriting{kSpace, pen.known ? pen.foreground : colour, colour};
      if (!layout_.half_blocks) return 1;
      writings[1] = CellWriting{kFullBlock, colour, pen.known ? pen.background : colour};
      return Brightness(writings[1].background) <= Brightness(colour) ? 2 : 1;
    }
    writings[0] = Brightness(cell.upper) >= Brightness(cell.lower)
                      ? CellWriting{kUpperHalfBlock, cell.upper, cell.lower}
                      : CellWriting{kLowerHalfBlock, cell.lower, cell.upper};
    return 1;
  }

  // A colour in the part it is in: since the part follows from the colours, a later cell can only share a colour
  // in force in the same part.
  static uint32_t Key(uint32_t colour, bool foreground) {
    if (colour == kNoColourCode) return kNoColourCode;
    return colour * 2 + (foreground ? 1 : 0);
  }
  // What a following cell can share with `cell`: its colours, in the part (foreground or background) it takes them.
  std::array<uint32_t, 2> KeysOf(const PictureCell& cell) const {
    if (!layout_.half_blocks) return {Key(cell.upper, false), kNoColourCode};
    if (cell.upper == cell.lower) return {Key(cell.upper, false), Key(cell.upper, true)};
    const bool upper_brighter = Brightness(cell.upper) >= Brightness(cell.lower);
    return {Key(cell.upper, upper_brighter), Key(cell.lower, !upper_brighter)};
  }
  // The keys of the colours in force; without block glyphs only the background shows, so only it can be shared.
  std::array<uint32_t, 2> PenKeys() const {
    if (!pen_.known) return {kNoColourCode, kNoColourCode};
    return {layout_.half_blocks ? Key(pen_.foreground, true) : kNoColourCode, Key(pen_.background, false)};
  }

  // About the bytes of `writing` after `pen`: its glyph and the colours it changes.
  int Cost(const CellWriting& writing, const Pen& pen) const {
    const int glyph = static_cast<int>(writing.glyph.size());
    if (!pen.known) return glyph + 4 + 2 * colour_cost_;
    const int changes = (writing.foreground != pen.foreground) + (writing.background != pen.background);
    return glyph + (changes == 0 ? 0 : 2 + changes * colour_cost_);
  }

  static Pen PenAfter(const CellWriting& writing) { return Pen{true, writing.foreground, writing.background}; }

  // The writing of `cell` with the fewest bytes for it and the `next` changed cell (if any) together; on a tie the
  // first of Writings, so that a one-colour cell prefers the one-byte space.
  CellWriting Best(const PictureCell& cell, const PictureCell* next) const {
    CellWriting writings[2];
    const int count = Writings(cell, pen_, writings);
    int best = 0;
    int best_cost = 0;
    for (int choice = 0; choice < count; ++choice) {
      int cost = Cost(writings[choice], pen_);
      if (next != nullptr) {
        const Pen after = PenAfter(writings[choice]);
        CellWriting next_writings[2];
        const int next_count = Writings(*next, after, next_writings);
        int next_cost = Cost(next_writings[0], after);
        if (next_count > 1) next_cost = std::min(next_cost, Cost(next_writings[1], after));
        cost += next_cost;
      }
      if (choice == 0 || cost < best_cost) {
        best = choice;
        best_cost = cost;
      }
    }
    return writings[best];
  }

  void Write(const CellWriting& writing) {
    if (!pen_.known || writing.foreground != pen_.foreground || writing.background != pen_.background) {
      // Colours kept from before keep their form; the others come from their codes.
      const CellStyle* in_force = output_.StyleInForce();
      CellStyle style = in_force != nullptr ? *in_force : CellStyle{};
      style.blink = false;
      if (!pen_.known || writing.foreground != pen_.foreground) {
        style.foreground = ColourOfCode(writing.foreground, layout_.true_colour);
      }
      if (!pen_.known || writing.background != pen_.background) {
        style.background = ColourOfCode(writing.background, layout_.true_colour);
      }
      output_.SetStyle(style);
      pen_ = PenAfter(writing);
    }
    output_.Text(writing.glyph);
  }

  // The glyph that shows unchanged `cell` again with the pen as it is, or an empty one when none can.
  std::string_view GlyphWithoutChange(const PictureCell& cell) const {
    if (!pen_.known) return {};
    CellWriting writings[2];
    const int count = Writings(cell, pen_, writings);
    for (int choice = 0; choice < count; ++choice) {
      if (writings[choice].foreground == pen_.foreground && writings[choice].background == pen_.background) {
        return writings[choice].glyph;
      }
    }
    return {};
  }

  // Brings the cursor from picture column `from_column` (-1: not known) to `to_column` on `row`: by position, by
  // stepping forward, or by writing the unchanged cells between again, whichever is shortest.
  void MoveOver(int row, int from_column, int to_column) {
    const int terminal_row = layout_.top_row + row;
    const int terminal_column = layout_.left_column + to_column;
    if (from_column < 0 || from_column > to_column) {
      output_.MoveTo(terminal_row, terminal_column);
      return;
    }
    const int position_cost = AnsiOutput::MoveToLength(terminal_row, terminal_column);
    const int forward_cost = AnsiOutput::CursorForwardLength(to_column - from_column);
    const int move_cost = std::min(position_cost, forward_cost);
    int rewrite_cost = 0;
    for (int column = from_column; column < to_column && rewrite_cost < move_cost; ++column) {
      const std::string_view glyph = GlyphWithoutChange(cells_[Index(row, column)]);
      rewrite_cost = glyph.empty() ? move_cost : rewrite_cost + static_cast<int>(glyph.size());
    }
    if (rewrite_cost < move_cost) {
      for (int column = from_column; column < to_column; ++column) {
        output_.Text(GlyphWithoutChange(cells_[Index(row, column)]));
      }
    } else if (forward_cost < position_cost) {
      output_.CursorForward(to_column - from_column);
    } else {
      output_.MoveTo(terminal_row, terminal_column);
    }
  }

  const CellPictureLayout& layout_;
  const std::vector<PictureCell>& cells_;
  std::vector<PictureCell>& shown_;
  AnsiOutput& output_;
  std::vector<uint32_t>& changed_;
  std::vector<std::array<uint32_t, 2>>& keys_;
  PictureWriteOrder& order_;
  const int colour_cost_;
  Pen pen_;
};

void EncodeAsUpperHalfBlocks(const CellPictureLayout& layout, const std::vector<PictureCell>& cells,
                             std::vector<PictureCell>& shown, AnsiOutput& output) {
  for (int row = 0; row < layout.visible_rows; ++row) {
    int next_column = -1;  // where the terminal's cursor stands after the last cell written
    for (int column = 0; column < layout.visible_columns; ++column) {
      const size_t index = static_cast<size_t>(row) * layout.columns + column;
      const PictureCell& cell = cells[index];
      if (cell == shown[index]) continue;
      shown[index] = cell;
      if (column != next_column) output.MoveTo(layout.top_row + row, layout.left_column + column);
      if (cell.upper == cell.lower) {
        output.SetBackground(ColourOfCode(cell.lower, layout.true_colour));
        output.Text(kSpace);
      } else {
        CellStyle style;
        style.foreground = ColourOfCode(cell.upper, layout.true_colour);
        style.background = ColourOfCode(cell.lower, layout.true_colour);
        output.SetStyle(style);
        output.Text(kUpperHalfBlock);
      }
      next_column = layout.left_column + column + 1 < layout.terminal_columns ? column + 1 : -1;
    }
  }
}

}  // namespace

TerminalColour ColourOfCode(uint32_t code, bool true_colour) {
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
}

void PictureEncoder::Encode(const CellPictureLayout& layout, GraphicsEncoding encoding,
                            const std::vector<PictureCell>& cells, std::vector<PictureCell>& shown,
                            AnsiOutput& output) {
  if (encoding == GraphicsEncoding::kUpperHalfBlocks) {
    EncodeAsUpperHalfBlocks(layout, cells, shown, output);
  } else {
    FewestBytesEncoder(layout, cells, shown, output, changed_cells_, cell_keys_, order_).Encode();
  }
}

}  // namespace platform
