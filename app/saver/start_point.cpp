// The start point: the coordinates mixed by multiplying with large primes, so
// that monitors side by side or one above another land far apart in the
// sequence, and folded into the bound.
#include "app/saver/start_point.h"

uint32_t StartDrawsFor(int screen, int x, int y) {
  const uint32_t mixed = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                         static_cast<uint32_t>(screen) * 83492791u;
  return mixed % kMostStartDraws;
}
