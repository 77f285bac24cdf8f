// The order of the changed cells: a cell holding a key in force comes next,
// the nearest after the last one, going round; else the next in turn.
#include "platform/display/terminal/picture_write_order.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using platform::kNoColourCode;
using platform::PictureWriteOrder;

using Keys = std::array<uint32_t, 2>;

constexpr uint32_t kA = 1, kB = 2, kC = 3, kD = 4, kE = 5, kF = 6;

TEST(PictureWriteOrder, TakesTheNearestCellHoldingAKeyInForceElseTheNext) {
  PictureWriteOrder order;
  order.Start({{kA, kB}, {kC, kD}, {kE, kA}, {kC, kC}, {kB, kF}});
  const struct {
    uint32_t first, second;
    size_t expected;
    const char* why;
  } takes[] = {
      {kNoColourCode, kNoColourCode, 0, "no keys in force: the first"}, {kA, kB, 2, "A at 2 is nearer than B at 4"},
      {kE, kA, 3, "E and A are in no cell left: the next one"},         {kC, kC, 1, "C again at 1, going round"},
      {kC, kD, 4, "nothing left with C or D: the next one, 4"},
  };
  // Position -1 stands before cell 0; after that each search starts from the cell just taken, so
  // the rows must stay in this order.
  long after = -1;
  for (const auto& take : takes) {
    const size_t position = order.Take(after, take.first, take.second);
    EXPECT_EQ(position, take.expected) << take.why;
    after = static_cast<long>(position);
  }
  // All five cells are taken by now, and the answer for none left is the number of cells.
  EXPECT_EQ(order.NextUntaken(0), 5u);
}

TEST(PictureWriteOrder, CellsWithOneKeyOrNone) {
  PictureWriteOrder order;
  order.Start({{kA, kNoColourCode}, {kNoColourCode, kNoColourCode}, {kB, kB}, {kNoColourCode, kA}});
  EXPECT_EQ(order.Take(-1, kNoColourCode, kNoColourCode), 0u);
  EXPECT_EQ(order.NextUntaken(0), 1u);
  // A missing key matches nothing: cell 1 is nearer and holds kNoColourCode twice, yet A at 3 is
  // taken.
  EXPECT_EQ(order.Take(0, kNoColourCode, kA), 3u);
  EXPECT_EQ(order.Take(3, kB, kNoColourCode), 2u);
  EXPECT_EQ(order.NextUntaken(0), 1u);
  // No cell left holds B or A, and 3 is taken, so the next in turn after 2 goes round to 1.
  EXPECT_EQ(order.Take(2, kB, kA), 1u);
  EXPECT_EQ(order.NextUntaken(0), 4u);
}

TEST(PictureWriteOrder, EveryCellIsTakenOnceWhateverTheKeys) {
  std::vector<Keys> keys;
  // The remainders make keys repeat, and every eleventh cell lacks its second key: cell 11 gets
  // {2, none}, cell 12 gets {4, 0}.
  for (uint32_t cell = 0; cell < 300; ++cell)
    keys.push_back(Keys{cell * 7 % 5, cell % 11 == 0 ? kNoColourCode : cell * 3 % 4});
  PictureWriteOrder order;
  order.Start(keys);
  std::vector<int> taken(keys.size(), 0);
  long after = -1;
  for (size_t take = 0; take < keys.size(); ++take) {
    // The cell taken last leaves its own keys in force; before the first take there is none, and
    // -1 must not become an index.
    const Keys in_force = after < 0 ? Keys{kNoColourCode, kNoColourCode} : keys[static_cast<size_t>(after)];
    const size_t position = order.Take(after, in_force[1], in_force[0]);
    ASSERT_LT(position, keys.size());
    ++taken[position];
    after = static_cast<long>(position);
  }
  for (size_t position = 0; position < keys.size(); ++position) EXPECT_EQ(taken[position], 1) << position;
}

}  // namespace
