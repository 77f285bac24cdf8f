// The order the picture's changed cells are written in: after each cell,
// the first one after it that holds a colour in force, so that it costs one
// colour change at most; only when none does, simply the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/terminal/picture_cell.h"

namespace platform {

class PictureWriteOrder {
 public:
  // Starts over with the changed cells, `changed` (indices into `picture`, row by row); with `one_colour` every cell
  // shows only its upper colour.
  void Start(const std::vector<uint32_t>& changed, const std::vector<PictureCell>& picture, bool one_colour);
  // Takes the cell to write after the one at position `after` of `changed` (-1: none yet) while `foreground` and
  // `background` are in force (kNoColourCode: none): the first one after it, going round from the top, that holds
  // one of them, else the next one not yet taken. Returns its position; one must be left.
  size_t Take(long after, uint32_t foreground, uint32_t background);
  // The position of the first cell after `after` (in row order, not going round) not yet taken, or the count.
  size_t NextUntaken(size_t after);

 private:
  static constexpr uint32_t kNoRun = UINT32_MAX;

  // The first entry (or position) from `at` on not yet taken: links skip the taken ones.
  static uint32_t FirstOpen(std::vector<uint32_t>& links, uint32_t at);
  // The run of entries of `colour`, found or (when `add`) made; kNoRun when there is none.
  uint32_t RunOf(uint32_t colour, bool add);
  // The position of the first untaken cell holding `colour` after `after`, going round; the count when none.
  size_t FirstHolding(uint32_t colour, long after);
  // How far `position` lies after `after`, going round.
  size_t Distance(long after, size_t position) const;

  size_t count_ = 0;
  // Each cell's colours as entries, grouped in runs by colour, by position within a run.
  std::vector<uint32_t> entry_positions_;
  std::vector<uint32_t> run_starts_;       // one more than runs: the last is the end of the last run
  std::vector<uint32_t> entries_of_cell_;  // the two entries of each position (the same twice for one colour)
  // Colour to run, open addressing: empty slots hold kNoColourCode.
  std::vector<uint32_t> table_colours_;
  std::vector<uint32_t> table_runs_;
  std::vector<uint32_t> entry_links_;     // for FirstOpen over the entries
  std::vector<uint32_t> position_links_;  // for FirstOpen over the positions
};

}  // namespace platform
