// The layout of a driver image: a header with a magic mark, the driver's
// name, its mode table and a checksum, so that a damaged image is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/machine.h"

namespace platform {

struct DriverDescription {
  std::string name;  // upper case, 1 to 8 characters
  std::vector<DriverModeSize> modes;
};

// Reads and checks an image; nothing when it is no valid driver.
std::optional<DriverDescription> ReadDriverImage(DriverImage image);

// Builds an image for a driver, checksum included.
std::vector<uint8_t> BuildDriverImage(const DriverDescription& driver);

}  // namespace platform
