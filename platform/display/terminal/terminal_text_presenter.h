// The text page on the terminal: it remembers what each cell shows and
// writes only the cells that changed, or a request to enlarge the terminal
// when the page does not fit.
#pragma once

#include <array>
#include <string>

#include "platform/display/terminal/ansi_output.h"
#include "platform/display/terminal/terminal_capabilities.h"
#include "platform/display/terminal/terminal_size.h"
#include "platform/video_state.h"

namespace platform {

// What is shown on the terminal while it is smaller than the text page.
constexpr const char* kEnlargeRequest = "Please enlarge the terminal to 80x25";

class TerminalTextPresenter {
 public:
  explicit TerminalTextPresenter(TerminalCapabilities capabilities) : capabilities_(capabilities) {}

  // Forgets what the terminal shows: the next Present erases the screen and writes every cell.
  void Invalidate() { whole_repaint_ = true; }
  // Appends to `out` what brings the terminal to `video`'s text page and cursor; returns false when nothing had to
  // change. A terminal smaller than the page gets the enlarge request, or the page cut to its size when
  // `clip_to_small_terminal`.
  bool Present(const VideoState& video, TerminalSize size, std::string& out, bool clip_to_small_terminal = false);
  // The style a cell's attribute byte is shown in.
  CellStyle StyleForAttribute(uint8_t attribute) const;

 private:
  bool PresentEnlargeRequest(TerminalSize size, std::string& out);

  TerminalCapabilities capabilities_;
  std::array<TextCell, kTextCellCount> shown_{};
  bool whole_repaint_ = true;
  int shown_cursor_column_ = -1;
  int shown_cursor_row_ = -1;
  bool showing_enlarge_request_ = false;
  TerminalSize request_size_;
};

}  // namespace platform
