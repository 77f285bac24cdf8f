// The order of the changed cells: a cell holding a colour in force comes
// next, the nearest after the last one, going round; else the next in turn.
#include "platform/display/terminal/picture_write_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::kNoColourCode;
using platform::PictureCell;
using platform::PictureWriteOrder;

constexpr uint32_t kA = 1, kB = 2, kC = 3, kD = 4, kE = 5, kF = 6;

TEST(PictureWriteOrder, TakesTheNearestCellHoldingAColourInForceElseTheNext) {
  // The picture's cells 10 to 14 changed; cell 11 and 13 share nothing with 10.
  std::vector<PictureCell> picture(20, PictureCell{kF, kF});
  picture[10] = {kA, kB};
  picture[11] = {kC, kD};
  picture[12] = {kE, kA};
  picture[13] = {kC, kC};
  picture[14] = {kB, kF};
  const std::vector<uint32_t> changed = {10, 11, 12, 13, 14};
  PictureWriteOrder order;
  order.Start(changed, picture, false);
  const struct {
    uint32_t foreground, background;
    size_t expected;
    const char* why;
  } takes[] = {
      {kNoColourCode, kNoColourCode, 0, "no colours known: the first"}, {kA, kB, 2, "A at 2 is nearer than B at 4"},
      {kE, kA, 3, "E and A are in no cell left: the next one"},         {kC, kC, 1, "C again at 1, going round"},
      {kC, kD, 4, "nothing left with C or D: the next one, 4"},
  };
  long after = -1;
  for (const auto& take : takes) {
    const size_t position = order.Take(after, take.foreground, take.background);
    EXPECT_EQ(position, take.expected) << take.why;
    after = static_cast<long>(position);
  }
  EXPECT_EQ(order.NextUntaken(0), changed.size());
}

TEST(PictureWriteOrder, WithOneColourACellHoldsOnlyItsUpperColour) {
  std::vector<PictureCell> picture = {{kA, kB}, {kC, kC}, {kB, kB}};
  PictureWriteOrder order;
  order.Start({0, 1, 2}, picture, true);
  EXPECT_EQ(order.Take(-1, kNoColourCode, kNoColourCode), 0u);
  EXPECT_EQ(order.NextUntaken(0), 1u);
  // B is the lower colour of cell 0, which does not show: cell 2 holds it.
  EXPECT_EQ(order.Take(0, kNoColourCode, kB), 2u);
  EXPECT_EQ(order.NextUntaken(0), 1u);
  EXPECT_EQ(order.Take(2, kNoColourCode, kB), 1u);
}

TEST(PictureWriteOrder, EveryCellIsTakenOnceWhateverTheColours) {
  std::vector<PictureCell> picture(300);
  std::vector<uint32_t> changed;
  for (uint32_t index = 0; index < picture.size(); ++index) {
    picture[index] = PictureCell{index * 7 % 5, index * 3 % 4};
    if (index % 3 != 1) changed.push_back(index);
  }
  PictureWriteOrder order;
  order.Start(changed, picture, false);
  std::vector<int> taken(changed.size(), 0);
  long after = -1;
  for (size_t take = 0; take < changed.size(); ++take) {
    const PictureCell& last = after < 0 ? PictureCell{kNoColourCode, kNoColourCode} : picture[changed[after]];
    const size_t position = order.Take(after, last.lower, last.upper);
    ASSERT_LT(position, changed.size());
    ++taken[position];
    after = static_cast<long>(position);
  }
  for (size_t position = 0; position < changed.size(); ++position) EXPECT_EQ(taken[position], 1) << position;
}

}  // namespace
