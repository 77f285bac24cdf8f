// Decoders for the picture files the screen tools write: XWD (xwd, under X)
// and binary PPM (grim -t ppm, under Wayland); PNG files written to look at.
#pragma once

#include <string>

#include "tests/support/screenshot.h"

namespace testing_support {

// An XWD file (ZPixmap, 16, 24 or 32 bits a pixel, channels of any width read as 8 bits) as a screenshot; empty when
// it is not a whole picture.
Screenshot ScreenshotFromXwd(const std::string& data);
// A binary PPM file (P6, 8 bits a channel) as a screenshot; empty when it is not a whole picture.
Screenshot ScreenshotFromPpm(const std::string& data);
// Saves `shot` as a PNG file at `path` with ImageMagick's convert; false when that failed.
bool SaveAsPng(const Screenshot& shot, const std::string& path);

}  // namespace testing_support
