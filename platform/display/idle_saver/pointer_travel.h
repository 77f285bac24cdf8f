// Whether the pointer has really moved on the saver's surface: a compositor
// tells a new surface where a still pointer is (and may repeat it as a
// motion), which is no movement; a hand on the mouse moves it further.
#pragma once

namespace platform {

class PointerTravel {
 public:
  // How far the pointer may lie from where it was first seen and still count as not moved, in surface pixels.
  static constexpr double kMostStillTravelPixels = 8.0;

  // The pointer came onto the surface at (x, y): where it is measured from, until it leaves.
  void Entered(double x, double y);
  // The pointer left the surface.
  void Left() { seen_ = false; }
  // The pointer is at (x, y) now; true when that is more than kMostStillTravelPixels from where it came on. A
  // motion without an enter before it starts the measuring.
  bool MovedTo(double x, double y);

 private:
  bool seen_ = false;
  double first_x_ = 0;
  double first_y_ = 0;
};

}  // namespace platform
