// When the pointer counts as moved: a table of what a compositor sends a new
// surface under a still pointer, nudges of a few pixels, and real movements.
#include "platform/display/idle_saver/pointer_travel.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using platform::PointerTravel;

struct TravelCase {
  const char* name;
  bool entered;                                    // the first place came with an enter event, else with a motion
  std::pair<double, double> first;                 // where the pointer was first seen
  std::vector<std::pair<double, double>> motions;  // where it went then
  bool moved;                                      // the last motion counts as a movement
};

TEST(PointerTravel, OnlyAMovementOfMoreThanAFewPixelsFromWhereThePointerCameOnCounts) {
  const std::vector<TravelCase> cases = {
      {"MotionAtTheEnterPlace", true, {512, 384}, {{512, 384}}, false},
      {"NudgeOfAFewPixels", true, {512, 384}, {{514, 385}, {516, 382}}, false},
      {"AtTheLimit", true, {100, 100}, {{108, 100}}, false},
      {"JustBeyondTheLimit", true, {100, 100}, {{108.5, 100}}, true},
      {"Diagonally", true, {100, 100}, {{106, 106}}, true},
      {"SmallStepsThatAddUp", true, {0, 0}, {{3, 0}, {6, 0}, {9, 0}}, true},
      {"BackAndForthInPlace", true, {50, 50}, {{55, 50}, {45, 50}, {50, 55}}, false},
      {"FirstSeenByAMotion", false, {300, 200}, {{302, 201}}, false},
      {"FirstSeenByAMotionThenMoved", false, {300, 200}, {{340, 200}}, true},
  };
  for (const TravelCase& travel_case : cases) {
    SCOPED_TRACE(travel_case.name);
    PointerTravel travel;
    if (travel_case.entered) {
      travel.Entered(travel_case.first.first, travel_case.first.second);
    } else {
      EXPECT_FALSE(travel.MovedTo(travel_case.first.first, travel_case.first.second)) << "the first place";
    }
    bool moved = false;
    for (const auto& [x, y] : travel_case.motions) moved = travel.MovedTo(x, y);
    EXPECT_EQ(moved, travel_case.moved);
  }
}

TEST(PointerTravel, AfterLeavingThePlaceItComesBackToIsTheNewStart) {
  PointerTravel travel;
  travel.Entered(10, 10);
  travel.Left();
  // Back on the surface far from where it left: a new enter, no movement yet.
  travel.Entered(500, 400);
  EXPECT_FALSE(travel.MovedTo(503, 402));
  EXPECT_TRUE(travel.MovedTo(520, 400));
}

}  // namespace
