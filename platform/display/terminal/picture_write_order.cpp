// Picking the next cell by a key in force: each cell's keys put into runs
// by key through a hash table, and skip links over the cells already
// written, so that a frame costs little more than its changed cells.
#include "platform/display/terminal/picture_write_order.h"

#include <algorithm>

namespace platform {

uint32_t PictureWriteOrder::FirstOpen(std::vector<uint32_t>& links, uint32_t at) {
  uint32_t open = at;
  while (links[open] != open) open = links[open];
  // Shortens the way for the next look.
  while (links[at] != open) {
    const uint32_t next = links[at];
    links[at] = open;
    at = next;
  }
  return open;
}

uint32_t PictureWriteOrder::RunOf(uint32_t key, bool add) {
  const size_t mask = table_keys_.size() - 1;
  for (size_t slot = (key * 0x9E3779B1u) & mask;; slot = (slot + 1) & mask) {
    if (table_keys_[slot] == key) return table_runs_[slot];
    if (table_keys_[slot] != kNoColourCode) continue;
    if (!add) return kNoRun;
    table_keys_[slot] = key;
    table_runs_[slot] = static_cast<uint32_t>(run_starts_.size());
    run_starts_.push_back(0);
    return table_runs_[slot];
  }
}

void PictureWriteOrder::Start(const std::vector<std::array<uint32_t, 2>>& keys) {
  count_ = keys.size();
  // At most two keys a cell; the table stays at most half full.
  size_t table_size = 16;
  while (table_size < 4 * count_) table_size *= 2;
  table_keys_.assign(table_size, kNoColourCode);
  table_runs_.resize(table_size);
  run_starts_.clear();
  // First each run's size, counted in run_starts_, then each run's start.
  for (const std::array<uint32_t, 2>& cell_keys : keys) {
    if (cell_keys[0] != kNoColourCode) ++run_starts_[RunOf(cell_keys[0], true)];
    if (cell_keys[1] != kNoColourCode && cell_keys[1] != cell_keys[0]) ++run_starts_[RunOf(cell_keys[1], true)];
  }
  uint32_t start = 0;
  for (uint32_t& run_start : run_starts_) {
    const uint32_t size = run_start;
    run_start = start;
    start += size;
  }
  run_starts_.push_back(start);
  // Then the entries in position order, so that each run is in position order too. A cell without a key points at
  // the end entry, which is never taken.
  entry_positions_.resize(start);
  entries_of_cell_.assign(2 * count_, start);
  std::vector<uint32_t>& next_entry_of_run = entry_links_;  // borrowed until the links are set below
  next_entry_of_run.assign(run_starts_.begin(), run_starts_.end() - 1);
  for (size_t position = 0; position < count_; ++position) {
    uint32_t* slots = &entries_of_cell_[2 * position];
    for (int slot = 0; slot < 2; ++slot) {
      const uint32_t key = keys[position][slot];
      if (key == kNoColourCode || (slot == 1 && key == keys[position][0])) continue;
      const uint32_t entry = next_entry_of_run[RunOf(key, false)]++;
      entry_positions_[entry] = static_cast<uint32_t>(position);
      slots[slot] = entry;
    }
  }
  // Every entry and position is open; the last link is the end, open for good.
  entry_links_.resize(entry_positions_.size() + 1);
  for (uint32_t entry = 0; entry < entry_links_.size(); ++entry) entry_links_[entry] = entry;
  position_links_.resize(count_ + 1);
  for (uint32_t position = 0; position < position_links_.size(); ++position) position_links_[position] = position;
}

size_t PictureWriteOrder::Distance(long after, size_t position) const {
  return static_cast<size_t>((static_cast<long>(position) - after - 1 + static_cast<long>(count_)) %
                             static_cast<long>(count_));
}

size_t PictureWriteOrder::FirstHolding(uint32_t key, long after) {
  if (key == kNoColourCode) return count_;
  const uint32_t run = RunOf(key, false);
  if (run == kNoRun) return count_;
  const uint32_t run_start = run_starts_[run];
  const uint32_t run_end = run_starts_[run + 1];
  const uint32_t after_start = static_cast<uint32_t>(
      std::upper_bound(entry_positions_.begin() + run_start, entry_positions_.begin() + run_end, after,
                       [](long value, uint32_t position) { return value < static_cast<long>(position); }) -
      entry_positions_.begin());
  for (const uint32_t from : {after_start, run_start}) {
    const uint32_t open = FirstOpen(entry_links_, from);
    if (open < run_end) return entry_positions_[open];
  }
  return count_;
}

size_t PictureWriteOrder::Take(long after, uint32_t foreground, uint32_t background) {
  size_t position = FirstHolding(foreground, after);
  const size_t with_background = background != foreground ? FirstHolding(background, after) : count_;
  if (with_background < count_ &&
      (position == count_ || Distance(after, with_background) < Distance(after, position))) {
    position = with_background;
  }
  if (position == count_) {
    position = FirstOpen(position_links_, static_cast<uint32_t>(after + 1));
    if (position == count_) position = FirstOpen(position_links_, 0);
  }
  position_links_[position] = static_cast<uint32_t>(position + 1);
  for (int slot = 0; slot < 2; ++slot) {
    const uint32_t entry = entries_of_cell_[2 * position + slot];
    if (entry < entry_positions_.size()) entry_links_[entry] = entry + 1;
  }
  return position;
}

size_t PictureWriteOrder::NextUntaken(size_t after) {
  return FirstOpen(position_links_, static_cast<uint32_t>(after + 1));
}

}  // namespace platform
