// Packing colours into the window surface's pixel layout.
#include <gtest/gtest.h>

#include "platform/display/render/pixel_surface.h"

namespace {

TEST(PixelFormat, PacksEachComponentAtItsShift) {
  platform::PixelFormat bgr{0, 8, 16};
  EXPECT_EQ(bgr.Pack({0x12, 0x34, 0x56}), 0x563412u);
  platform::PixelFormat rgba{24, 16, 8};
  EXPECT_EQ(rgba.Pack({0x12, 0x34, 0x56}), 0x12345600u);
}

}  // namespace
