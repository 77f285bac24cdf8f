// The saver's start point: 0,0 on the first screen is the plain start; the
// same place always starts at the same point; and the monitors of the desks
// people have start far apart in the sequence, so none mirrors another.
#include "app/saver/start_point.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Monitor {
  int screen, x, y;
};

std::string Describe(const Monitor& monitor) {
  return std::to_string(monitor.screen) + ":" + std::to_string(monitor.x) + "," + std::to_string(monitor.y);
}

TEST(SaverStartPoint, TheFirstScreensCornerIsThePlainStartAndEveryPlaceKeepsItsPoint) {
  EXPECT_EQ(StartDrawsFor(0, 0, 0), 0u);
  for (const Monitor& monitor : std::vector<Monitor>{{0, 1920, 0}, {0, 0, 1080}, {1, 0, 0}, {0, -1280, 0}}) {
    EXPECT_EQ(StartDrawsFor(monitor.screen, monitor.x, monitor.y), StartDrawsFor(monitor.screen, monitor.x, monitor.y));
    EXPECT_LT(StartDrawsFor(monitor.screen, monitor.x, monitor.y), kMostStartDraws) << Describe(monitor);
  }
}

TEST(SaverStartPoint, TheMonitorsOfCommonDesksStartAtLeastAThousandStepsApart) {
  // One step of the show is nine draws; a thousand steps are at least seconds, mostly minutes of lights.
  constexpr int64_t kLeastDrawsApart = 9 * 1000;
  const std::vector<std::vector<Monitor>> desks = {
      {{0, 0, 0}, {0, 1920, 0}},
      {{0, 0, 0}, {0, 1920, 0}, {0, 3840, 0}},
      {{0, 0, 0}, {0, 2560, 0}, {0, 5120, 0}},
      {{0, 0, 0}, {0, 1280, 0}, {0, 2560, 0}, {0, 3840, 0}},
      {{0, 0, 0}, {0, 1366, 0}},
      {{0, 0, 0}, {0, 0, 1080}, {0, 1920, 0}, {0, 1920, 1080}},
      {{0, 0, 0}, {0, 1024, 0}, {0, 0, 768}, {0, 1024, 768}},
      {{0, 0, 0}, {0, 1920, 420}},
      {{0, 0, 0}, {0, 3840, 0}, {0, 3840, 1080}},
      {{0, 0, 0}, {0, -1920, 0}},
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
      {{0, 0, 0}, {0, 1280, 0}, {1, 0, 0}, {1, 1280, 0}},
  };
  for (const std::vector<Monitor>& desk : desks) {
    for (size_t first = 0; first < desk.size(); ++first) {
      for (size_t second = first + 1; second < desk.size(); ++second) {
        const int64_t apart = std::llabs(int64_t{StartDrawsFor(desk[first].screen, desk[first].x, desk[first].y)} -
                                         StartDrawsFor(desk[second].screen, desk[second].x, desk[second].y));
        EXPECT_GE(apart, kLeastDrawsApart) << Describe(desk[first]) << " and " << Describe(desk[second]);
      }
    }
  }
}

}  // namespace
