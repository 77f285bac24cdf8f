// Counting and boxing pixels of one colour in a screenshot, and the 8-bit levels it holds.
#include "tests/support/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace testing_support {

// `level` is expected to fit in `bits`. Five-bit 22 (10110) is written twice as 1011010110, which
// is 726, and dropping the 2 surplus low bits gives 181.
uint32_t EightBitLevel(uint32_t level, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return level >> (bits - 8);
  uint32_t repeated = 0;
  int filled = 0;
  for (; filled < 8; filled += bits) repeated = (repeated << bits) | level;
  return repeated >> (filled - 8);
}

Box BoundingBoxOf(const Screenshot& shot, uint32_t colour) {
  // The edges start inverted, so the first matching pixel sets all four, and `right` is still -1
  // when nothing matched.
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != colour) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  // Both edges are inclusive, hence the + 1: a single matching pixel gives a 1 x 1 box.
  return Box{left, top, right - left + 1, bottom - top + 1};
}

Box CellBox(const Box& picture, int column, int row) {
  // Multiplying before dividing makes neighbouring cells share an edge, without gaps or overlap,
  // when the width is no multiple of 80. In a picture 100 wide at x 0, column 3 spans 2 to 3 and
  // column 4 spans 3 to 5.
  const int left = picture.x + (column - 1) * picture.width / 80;
  const int right = picture.x + column * picture.width / 80;
  const int top = picture.y + (row - 1) * picture.height / 25;
  const int bottom = picture.y + row * picture.height / 25;
  return Box{left, top, right - left, bottom - top};
}

int CountInside(const Screenshot& shot, const Box& box, uint32_t colour) {
  int count = 0;
  // The box is clipped to the screenshot because At() does no bounds check.
  for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, shot.height); ++y) {
    for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, shot.width); ++x) count += shot.At(x, y) == colour;
  }
  return count;
}

int CountOf(const Screenshot& shot, uint32_t colour) {
  return static_cast<int>(std::count(shot.pixels.begin(), shot.pixels.end(), colour));
}

std::string DescribeColours(const Screenshot& shot, int colour_count) {
  std::unordered_map<uint32_t, int> counts;
  for (uint32_t pixel : shot.pixels) ++counts[pixel];
  std::vector<std::pair<int, uint32_t>> ranked;
  for (const auto& [colour, count] : counts) ranked.emplace_back(count, colour);
  // Sorting through reverse iterators puts the highest count first; equal counts are ordered by
  // the larger colour value, so the text doesn't depend on the map's order.
  std::sort(ranked.rbegin(), ranked.rend());
  std::string text = std::to_string(shot.width) + "x" + std::to_string(shot.height) + ":";
  for (size_t place = 0; place < ranked.size() && place < static_cast<size_t>(colour_count); ++place) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%s %06x %d", place == 0 ? "" : ",", ranked[place].second, ranked[place].first);
    text += entry;
  }
  return text;
}

}  // namespace testing_support
