// Shrinks the 256-colour picture to a grid of blocks, each shown in the
// colour of its brightest pixel, so that a single lit pixel never vanishes
// into its dark surroundings. Keeps per block the set of palette indices in
// it and its brightest one, so that a palette change or a new pixel costs
// only the blocks it can change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/picture_change_reader.h"
#include "platform/video_state.h"

namespace platform {

class BrightestDownscaler {
 public:
  // Sets the picture size and the grid it is shrunk to; the next Update takes in the whole picture.
  void Configure(int source_width, int source_height, int grid_width, int grid_height);
  // Takes in what changed in `video`'s framebuffer since the last call (all of it when the journal cannot say).
  void Update(const VideoState& video);
  // Writes, row by row, the palette index of each block's brightest pixel under `palette`.
  void BrightestIndices(const std::array<PaletteColour, 256>& palette, std::vector<uint8_t>& indices);

  int GridWidth() const { return grid_width_; }
  int GridHeight() const { return grid_height_; }

 private:
  using IndexSet = std::array<uint64_t, 4>;

  void RebuildBlock(const VideoState& video, int block_column, int block_row);
  // Makes `set` the index set of `block`, keeping blocks_holding_index_ in step.
  void SetIndexSet(size_t block, const IndexSet& set);
  void RebuildAll(const VideoState& video);
  // The brightest index of `set` under the ranks of the last BrightestIndices.
  uint8_t Brightest(const IndexSet& set) const;

  int source_width_ = 0;
  int source_height_ = 0;
  int grid_width_ = 0;
  int grid_height_ = 0;
  // The pixel range [start, end) of each block column and row.
  std::vector<int> column_start_, column_end_, row_start_, row_end_;
  // The first and last block column (row) that contains each pixel column (row).
  std::vector<int> first_block_of_column_, last_block_of_column_, first_block_of_row_, last_block_of_row_;
  std::vector<IndexSet> index_sets_;
  // For each palette index, a bit for each block whose set holds it, so that a palette change looks only at the
  // blocks it can change.
  size_t words_per_index_ = 0;
  std::vector<uint64_t> blocks_holding_index_;
  // Each block's brightest index as of the last BrightestIndices, and the blocks rebuilt since.
  std::vector<uint8_t> brightest_;
  std::vector<uint8_t> block_rebuilt_;
  std::vector<uint32_t> rebuilt_blocks_;
  bool all_rebuilt_ = true;
  std::vector<uint32_t> whole_looks_;  // blocks whose brightest turned darker, kept to reuse its storage
  // Each index's brightness rank under the palette of the last BrightestIndices.
  std::array<uint32_t, 256> rank_{};
  bool ranks_known_ = false;
  // Which plots the index sets already hold.
  PictureChangeReader changes_;
};

}  // namespace platform
