// A screenshot read back from a test's screen as 0xRRGGBB pixels, and the
// measures the end-to-end tests take of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A channel level `bits` wide as 8 bits, as screenshots hold it: a wider one keeps its top 8 bits, a narrower one is
// repeated until it fills them, so that its full level reads 255 and a level's top bits stay its own.
uint32_t EightBitLevel(uint32_t level, int bits);

// The bounding box of every pixel of `colour`, or an empty box.
Box BoundingBoxOf(const Screenshot& shot, uint32_t colour);
// How many pixels of `colour` lie inside `box`.
int CountInside(const Screenshot& shot, const Box& box, uint32_t colour);
// The box of the text cell (column, row), counted from 1, in a text page of 80 x 25 cells shown in `picture`.
Box CellBox(const Box& picture, int column, int row);
// How many pixels of `colour` the whole screenshot holds.
int CountOf(const Screenshot& shot, uint32_t colour);
// The size and the most common colours with their counts, e.g. "640x480: ff00ff 300000, 000000 7200", for
// failure messages.
std::string DescribeColours(const Screenshot& shot, int colour_count = 3);

}  // namespace testing_support
