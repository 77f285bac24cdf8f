// Text output on the 80x25 page: colours, clearing, cursor placement, and
// writing with the wrap after column 80 and the scroll at row 25.
#include <algorithm>

#include "platform/console/console.h"
#include "platform/machine.h"

namespace {

using platform::kTextColumns;
using platform::kTextRows;
using platform::TextCell;
using platform::VideoState;

void ScrollUpOneRow(VideoState& video, uint8_t attribute) {
  // Rows 2 to 25 move up by one row's cells. The ranges overlap, which a forward copy allows
  // because the destination starts before the source.
  std::copy(video.text.begin() + kTextColumns, video.text.end(), video.text.begin());
  // The freed row takes the attribute of the write that caused the scroll, so its blanks show the
  // current background.
  std::fill(video.text.end() - kTextColumns, video.text.end(), TextCell{' ', attribute});
}

// Moves down only; both callers set the column to 0 first. On the last row (24 + 1 is not below
// 25) the cursor stays and the page moves instead.
void LineFeed(VideoState& video, uint8_t attribute) {
  if (video.cursor_row + 1 < kTextRows) {
    ++video.cursor_row;
  } else {
    ScrollUpOneRow(video, attribute);
  }
}

void PutCharacter(VideoState& video, uint8_t character, uint8_t attribute) {
  video.CellAt(video.cursor_column, video.cursor_row) = TextCell{character, attribute};
  // The wrap comes as soon as column 80 is filled, not at the next character, so the column stays
  // a valid index. A WriteLine of exactly 80 characters from column 1 therefore leaves an empty
  // row below it.
  if (++video.cursor_column == kTextColumns) {
    video.cursor_column = 0;
    LineFeed(video, attribute);
  }
}

void WriteCharacters(std::string_view text, bool end_line) {
  platform::Machine& machine = platform::CurrentMachine();
  VideoState& video = machine.video;
  const uint8_t attribute = machine.console.attribute;
  // Control codes get no special treatment: a byte 10 in the text fills a cell like any other.
  for (char character : text) PutCharacter(video, static_cast<uint8_t>(character), attribute);
  if (end_line) {
    video.cursor_column = 0;
    LineFeed(video, attribute);
  }
  ++video.text_generation;
  machine.console.io_result = machine.display.TextWriteResult();
}

}  // namespace

void SetTextColour(uint8_t colour) {
  uint8_t& attribute = platform::CurrentMachine().console.attribute;
  const uint8_t blink = colour >= 16 ? 0x80 : 0x00;
  // Bits 4 to 6, the background, survive. Colour 20 on attribute 0x17 gives 0x10 | 0x80 | 0x04 =
  // 0x94.
  attribute = static_cast<uint8_t>((attribute & 0x70) | blink | (colour & 0x0F));
}

void SetTextBackground(uint8_t colour) {
  uint8_t& attribute = platform::CurrentMachine().console.attribute;
  // The mask keeps blink (bit 7) and the character colour (bits 0 to 3); colour 9 becomes
  // background 1, or 0x10.
  attribute = static_cast<uint8_t>((attribute & 0x8F) | ((colour & 0x07) << 4));
}

void ClearTextScreen() {
  platform::Machine& machine = platform::CurrentMachine();
  VideoState& video = machine.video;
  video.text.fill(TextCell{' ', machine.console.attribute});
  video.cursor_column = 0;
  video.cursor_row = 0;
  ++video.text_generation;
}

void PlaceCursor(uint8_t column, uint8_t row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  VideoState& video = platform::CurrentMachine().video;
  video.cursor_column = column - 1;
  video.cursor_row = row - 1;
  ++video.text_generation;
}

void WriteText(std::string_view text) { WriteCharacters(text, false); }

void WriteLine(std::string_view text) { WriteCharacters(text, true); }
