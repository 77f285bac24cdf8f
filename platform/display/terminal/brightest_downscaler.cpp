// Brightest-pixel downscaling over per-block sets of palette indices.
#include "platform/display/terminal/brightest_downscaler.h"

#include <algorithm>

namespace platform {
namespace {

// Splits `source` pixels into `blocks` ranges; every range holds at least one pixel.
void SplitRanges(int source, int blocks, std::vector<int>& start, std::vector<int>& end, std::vector<int>& first_block,
                 std::vector<int>& last_block) {
  // Both directions are kept: the pixels of each block, and the blocks of each pixel. The extreme
  // starting values let the min and max below settle on the first and last block that use a pixel.
  start.assign(blocks, 0);
  end.assign(blocks, 0);
  first_block.assign(source, blocks);
  last_block.assign(source, -1);
  for (int block = 0; block < blocks; ++block) {
    int range_start = static_cast<int>(int64_t{block} * source / blocks);
    int range_end = static_cast<int>(int64_t{block + 1} * source / blocks);
    if (range_start >= source) range_start = source - 1;
    // With more blocks than pixels, neighbouring blocks share a pixel. Splitting 2 pixels into 3
    // blocks gives the ranges 0-1, 0-1 and 1-2, so pixel 0 belongs to blocks 0 and 1, and pixel 1
    // to block 2.
    if (range_end <= range_start) range_end = range_start + 1;
    start[block] = range_start;
    end[block] = range_end;
    for (int pixel = range_start; pixel < range_end; ++pixel) {
      first_block[pixel] = std::min(first_block[pixel], block);
      last_block[pixel] = std::max(last_block[pixel], block);
    }
  }
}

}  // namespace

void BrightestDownscaler::Configure(int source_width, int source_height, int grid_width, int grid_height) {
  source_width_ = std::max(source_width, 1);
  source_height_ = std::max(source_height, 1);
  grid_width_ = std::max(grid_width, 1);
  grid_height_ = std::max(grid_height, 1);
  SplitRanges(source_width_, grid_width_, column_start_, column_end_, first_block_of_column_, last_block_of_column_);
  SplitRanges(source_height_, grid_height_, row_start_, row_end_, first_block_of_row_, last_block_of_row_);
  const size_t block_count = size_t{static_cast<size_t>(grid_width_)} * grid_height_;
  index_sets_.assign(block_count, IndexSet{});
  // One bit per block, rounded up to whole words: an 80x50 grid has 4000 blocks and takes 63 words
  // for each index.
  words_per_index_ = (block_count + 63) / 64;
  // The index sets and this reverse table both start empty. They must agree from the outset, since
  // SetIndexSet only flips the bits that differ.
  blocks_holding_index_.assign(256 * words_per_index_, 0);
  brightest_.assign(block_count, 0);
  block_rebuilt_.assign(block_count, 0);
  rebuilt_blocks_.clear();
  all_rebuilt_ = true;
  changes_.Invalidate();
}

// Reads the block's pixels afresh, because a set alone cannot tell whether an overwritten index
// still occurs elsewhere in the block.
void BrightestDownscaler::RebuildBlock(const VideoState& video, int block_column, int block_row) {
  IndexSet set{};
  const int width = video.graphics_width;
  for (int y = row_start_[block_row]; y < row_end_[block_row]; ++y) {
    const uint8_t* row = video.framebuffer.data() + size_t{static_cast<size_t>(y)} * width;
    for (int x = column_start_[block_column]; x < column_end_[block_column]; ++x) {
      const uint8_t index = row[x];
      // Index 200, for example, is bit 8 of word 3.
      set[index >> 6] |= uint64_t{1} << (index & 63);
    }
  }
  const size_t block = size_t{static_cast<size_t>(block_row)} * grid_width_ + block_column;
  SetIndexSet(block, set);
  // The flag keeps a block from being listed twice when several plots hit it before the next
  // BrightestIndices.
  if (!block_rebuilt_[block]) {
    block_rebuilt_[block] = 1;
    rebuilt_blocks_.push_back(static_cast<uint32_t>(block));
  }
}

// The one place that changes a block's set after Configure, so that the reverse table stays its
// exact mirror.
void BrightestDownscaler::SetIndexSet(size_t block, const IndexSet& set) {
  IndexSet& old_set = index_sets_[block];
  const uint64_t block_bit = uint64_t{1} << (block & 63);
  uint64_t* block_word = &blocks_holding_index_[block >> 6];
  for (int word = 0; word < 4; ++word) {
    uint64_t flipped = old_set[word] ^ set[word];
    while (flipped != 0) {
      const int index = word * 64 + __builtin_ctzll(flipped);
      flipped &= flipped - 1;
      // Words are grouped by index: block 130 under index 5 is bit 2 of word 5 * words_per_index_
      // + 2.
      block_word[index * words_per_index_] ^= block_bit;
    }
  }
  old_set = set;
}

void BrightestDownscaler::RebuildAll(const VideoState& video) {
  all_rebuilt_ = true;
  for (int block_row = 0; block_row < grid_height_; ++block_row) {
    for (int block_column = 0; block_column < grid_width_; ++block_column) {
      RebuildBlock(video, block_column, block_row);
    }
  }
}

void BrightestDownscaler::Update(const VideoState& video) {
  const bool sizes_match = video.graphics_width == source_width_ && video.graphics_height == source_height_ &&
                           video.framebuffer.size() == size_t{static_cast<size_t>(source_width_)} * source_height_;
  // RebuildBlock reads the framebuffer by the configured sizes, so a picture of another size must
  // not get that far. Every block then holds index 0 alone, and the invalidated reader makes the
  // next matching picture start over.
  if (!sizes_match) {
    for (size_t block = 0; block < index_sets_.size(); ++block) SetIndexSet(block, IndexSet{{1, 0, 0, 0}});
    all_rebuilt_ = true;
    changes_.Invalidate();
    return;
  }
  // Each plot inside the picture rebuilds at least one block, so with more plots than blocks a
  // single pass over the grid is no dearer.
  if (changes_.MustStartOver(video) || changes_.PlotsSince(video) > static_cast<uint64_t>(index_sets_.size())) {
    RebuildAll(video);
    changes_.StartOver(video);
    return;
  }
  // The plotted index is ignored, as RebuildBlock takes the current pixels from the framebuffer.
  changes_.ReadPlots(video, [&](uint32_t offset, uint8_t /*index*/) {
    const int x = static_cast<int>(offset % static_cast<uint32_t>(source_width_));
    const int y = static_cast<int>(offset / static_cast<uint32_t>(source_width_));
    if (y >= source_height_) return;
    for (int block_row = first_block_of_row_[y]; block_row <= last_block_of_row_[y]; ++block_row) {
      for (int block_column = first_block_of_column_[x]; block_column <= last_block_of_column_[x]; ++block_column) {
        RebuildBlock(video, block_column, block_row);
      }
    }
  });
}

uint8_t BrightestDownscaler::Brightest(const IndexSet& set) const {
  int best_index = 0;
  uint32_t best_rank = 0;
  bool any = false;
  for (int word = 0; word < 4; ++word) {
    uint64_t bits = set[word];
    while (bits != 0) {
      const int index = word * 64 + __builtin_ctzll(bits);
      bits &= bits - 1;
      // The flag matters for a rank of 0, which a black entry 255 has: without it, a block of
      // nothing else would yield index 0. An empty set does yield 0.
      if (!any || rank_[index] > best_rank) {
        best_rank = rank_[index];
        best_index = index;
        any = true;
      }
    }
  }
  return static_cast<uint8_t>(best_index);
}

void BrightestDownscaler::BrightestIndices(const std::array<PaletteColour, 256>& palette,
                                           std::vector<uint8_t>& indices) {
  // Brightness as the eye weighs it; among equals the lower index wins, so the choice is stable and every rank is
  // different.
  std::array<uint8_t, 256> brighter{};  // the indices whose rank rose
  std::array<uint8_t, 256> darker{};    // and fell
  int brighter_count = 0;
  int darker_count = 0;
  for (int index = 0; index < 256; ++index) {
    const PaletteColour& colour = palette[index];
    const uint32_t brightness = 299u * colour.red + 587u * colour.green + 114u * colour.blue;
    // Brightness decides first and the low 8 bits break ties: black at indices 0 and 16 ranks 255
    // and 239. With levels up to 255 the rank stays below 2^26.
    const uint32_t rank = brightness * 256u + static_cast<uint32_t>(255 - index);
    // Both comparisons need the previous call's rank, so they come before it is overwritten.
    if (rank > rank_[index]) brighter[brighter_count++] = static_cast<uint8_t>(index);
    if (rank < rank_[index]) darker[darker_count++] = static_cast<uint8_t>(index);
    rank_[index] = rank;
  }
  if (!ranks_known_) all_rebuilt_ = true;
  ranks_known_ = true;

  if (all_rebuilt_) {
    for (size_t block = 0; block < index_sets_.size(); ++block) brightest_[block] = Brightest(index_sets_[block]);
  } else {
    // Blocks with new pixels are chosen under the new ranks first, since their old brightest index
    // may no longer be in the set.
    for (const uint32_t block : rebuilt_blocks_) brightest_[block] = Brightest(index_sets_[block]);
    // Only blocks that hold a changed index can change. Where the brightest turned darker, another may now be the
    // brightest, so the whole block needs a look; these are found before any brightest changes below.
    whole_looks_.clear();
    // Say a block holds index 3 at grey 20 and index 7 at grey 15, and index 3 drops to grey 10.
    // Index 7 did not change, so only a whole look finds it.
    for (int at = 0; at < darker_count; ++at) {
      const uint8_t index = darker[at];
      const uint64_t* holding = &blocks_holding_index_[index * words_per_index_];
      for (size_t word = 0; word < words_per_index_; ++word) {
        for (uint64_t bits = holding[word]; bits != 0; bits &= bits - 1) {
          const size_t block = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
          // A block has one brightest index, so it is listed at most once.
          if (brightest_[block] == index) whole_looks_.push_back(static_cast<uint32_t>(block));
        }
      }
    }
    // Elsewhere the brightest kept its rank, and every unchanged index stays below it: only an index that turned
    // brighter can take over.
    for (int at = 0; at < brighter_count; ++at) {
      const uint8_t index = brighter[at];
      const uint32_t rank = rank_[index];
      const uint64_t* holding = &blocks_holding_index_[index * words_per_index_];
      for (size_t word = 0; word < words_per_index_; ++word) {
        for (uint64_t bits = holding[word]; bits != 0; bits &= bits - 1) {
          const size_t block = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
          // If several indices in a block turned brighter, the highest rank wins whatever order
          // they come in.
          if (rank_[brightest_[block]] < rank) brightest_[block] = index;
        }
      }
    }
    // Replaces whatever the brighter pass put in these blocks, where it compared against an index
    // that had lost rank.
    for (const uint32_t block : whole_looks_) brightest_[block] = Brightest(index_sets_[block]);
  }
  // Flags and list are cleared together; a flag left set would keep RebuildBlock from listing that
  // block again.
  for (const uint32_t block : rebuilt_blocks_) block_rebuilt_[block] = 0;
  rebuilt_blocks_.clear();
  all_rebuilt_ = false;
  // The caller gets a copy, because the next call updates brightest_ from these values.
  indices = brightest_;
}

}  // namespace platform
