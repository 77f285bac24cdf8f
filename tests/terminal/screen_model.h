// A small model of a terminal for tests: it interprets the display's output
// (cursor moves, SGR colours, erase, the DEC private modes, the start-up
// queries) into a grid of cells, notes every character written and every
// write off the screen, and answers queries as a terminal it is told to be.
// Picture cells are read back as the colours of their two halves.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/terminal/ansi_output.h"

namespace terminal_testing {

struct ModelCell {
  std::string glyph = " ";
  platform::TerminalColour foreground;
  platform::TerminalColour background;
  bool blink = false;
};

// The colours of a picture cell's upper and lower half as a terminal shows them: the upper half block has the
// foreground above the background, the lower half block the other way round, the full block is all foreground, any
// other glyph (a space) all background.
struct CellHalves {
  platform::TerminalColour upper;
  platform::TerminalColour lower;
  bool operator==(const CellHalves& other) const { return upper == other.upper && lower == other.lower; }
};
CellHalves HalvesOf(std::string_view glyph, const platform::TerminalColour& foreground,
                    const platform::TerminalColour& background);

// How the model answers queries. By default it answers none, as a terminal that knows none of them.
struct ModelAnswers {
  bool device_attributes = false;  // DA1, and the cursor position report
  bool utf8 = true;                // characters are read as UTF-8; else every byte is a character of its own
  bool capabilities = false;       // XTGETTCAP: RGB known
  bool rendition = false;          // DECRQSS of the SGR in force, 24-bit colours kept
  std::map<int, int> mode_states;  // DECRQM: each mode's state, the others 0 (not recognised)
  bool modes = false;              // DECRQM answered at all
};

class ScreenModel {
 public:
  ScreenModel(int columns, int rows);
  // Answers queries from now on as `answers` says.
  void AnswerAs(const ModelAnswers& answers) { answers_ = answers; }
  // The answers to the queries applied since the last call.
  std::string TakeAnswers();

  // Interprets `bytes` as the terminal would.
  void Apply(std::string_view bytes);

  const ModelCell& At(int column, int row) const { return cells_[row * columns_ + column]; }
  // The colours the cell's glyph shows in its two halves.
  CellHalves HalvesAt(int column, int row) const;
  // The glyphs of one row, 0-based.
  std::string RowText(int row) const;
  int Rows() const { return rows_; }
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  bool CursorVisible() const { return cursor_visible_; }
  bool OnAlternateScreen() const { return alternate_; }
  // A DEC private mode as last set (true) or reset (false); empty when never touched.
  std::optional<bool> PrivateMode(int mode) const;
  // The queries applied so far, each as its bytes.
  const std::vector<std::string>& Queries() const { return queries_; }
  // Lines scrolled off the top by a line feed on the last row.
  int LinesScrolled() const { return lines_scrolled_; }
  // Synchronized updates begun and not yet ended.
  int OpenSynchronizedUpdates() const { return open_synchronized_updates_; }
  // Characters written since the last ResetCounters.
  int CharactersWritten() const { return characters_written_; }
  // Sequences or characters that would have landed outside the screen.
  int WritesOffScreen() const { return writes_off_screen_; }
  void ResetCounters() { characters_written_ = writes_off_screen_ = 0; }

 private:
  void ControlSequence(std::string_view parameters, char final_byte);
  void SelectGraphicRendition(std::string_view parameters);
  void Put(std::string glyph);
  void DeviceControlString(std::string_view body);
  void LineFeed();
  static std::string RenditionText(const ModelCell& pen);

  int columns_;
  int rows_;
  std::vector<ModelCell> cells_;
  std::vector<ModelCell> saved_main_cells_;
  int main_cursor_column_ = 0;  // the cursor on the main screen while the alternate one is shown
  int main_cursor_row_ = 0;
  ModelCell pen_;
  int cursor_column_ = 0;
  int cursor_row_ = 0;
  bool pending_wrap_ = false;
  bool cursor_visible_ = true;
  bool alternate_ = false;
  int open_synchronized_updates_ = 0;
  int characters_written_ = 0;
  int writes_off_screen_ = 0;
  std::map<int, bool> private_modes_;
  std::vector<std::string> queries_;
  ModelAnswers answers_;
  std::string pending_answers_;
  int saved_cursor_column_ = 0;
  int saved_cursor_row_ = 0;
  ModelCell saved_pen_;
  int lines_scrolled_ = 0;
};

}  // namespace terminal_testing
