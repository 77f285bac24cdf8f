// The order the picture's changed cells are written in: after each cell,
// the first one after it that holds a colour in force where it can use it,
// so that it costs one colour change at most; only when none does, simply
// the next one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/terminal/picture_cell.h"

namespace platform {

class PictureWriteOrder {
 public:
  // Starts over with the changed cells, row by row: for each, the two keys (colours, or colours in a part) a
  // following cell can share with it; the same twice when one, kNoColourCode where none.
  void Start(const std::vector<std::array<uint32_t, 2>>& keys);
  // Takes the cell to write after the one at position `after` (-1: none yet) while the keys `first` and `second`
  // are in force (kNoColourCode: none): the first one after it, going round from the top, that holds one of them,
  // else the next one not yet taken. Returns its position; one must be left.
  size_t Take(long after, uint32_t first, uint32_t second);
  // The position of the first cell after `after` (in row order, not going round) not yet taken, or the count.
  size_t NextUntaken(size_t after);

 private:
  static constexpr uint32_t kNoRun = UINT32_MAX;

  // The first entry (or position) from `at` on not yet taken: links skip the taken ones.
  static uint32_t FirstOpen(std::vector<uint32_t>& links, uint32_t at);
  // The run of entries of `key`, found or (when `add`) made; kNoRun when there is none.
  uint32_t RunOf(uint32_t key, bool add);
  // The position of the first untaken cell holding `key` after `after`, going round; the count when none.
  size_t FirstHolding(uint32_t key, long after);
  // How far `position` lies after `after`, going round.
  size_t Distance(long after, size_t position) const;

  size_t count_ = 0;
  // Each cell's keys as entries, grouped in runs by key, by position within a run.
  std::vector<uint32_t> entry_positions_;
  std::vector<uint32_t> run_starts_;       // one more than runs: the last is the end of the last run
  std::vector<uint32_t> entries_of_cell_;  // the two entries of each position (the same twice for one key)
  // Key to run, open addressing: empty slots hold kNoColourCode.
  std::vector<uint32_t> table_keys_;
  std::vector<uint32_t> table_runs_;
  std::vector<uint32_t> entry_links_;     // for FirstOpen over the entries
  std::vector<uint32_t> position_links_;  // for FirstOpen over the positions
};

}  // namespace platform
