// The travel is measured as a straight distance from the first place seen,
// so that many small motions that add up still end the saver.
#include "platform/display/idle_saver/pointer_travel.h"

namespace platform {

void PointerTravel::Entered(double x, double y) {
  seen_ = true;
  first_x_ = x;
  first_y_ = y;
}

bool PointerTravel::MovedTo(double x, double y) {
  if (!seen_) {
    Entered(x, y);
    return false;
  }
  const double across = x - first_x_;
  const double down = y - first_y_;
  return across * across + down * down > kMostStillTravelPixels * kMostStillTravelPixels;
}

}  // namespace platform
