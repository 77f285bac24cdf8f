// The driver table: drivers are installed by name and then registered with
// an image held in memory; both last for the whole run.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/graphics/driver_image.h"
#include "platform/graphics/graphics.h"
#include "platform/machine.h"

namespace {

// Keeps the installed drivers in the machine's graphics state, where a driver's number is its
// table position plus 16. InstallDriver adds a name without modes; RegisterDriver finds that entry
// by the name inside the image and fills in the modes, so installing has to come first.
constexpr size_t kDriverNameLength = 8;

std::string TableName(std::string_view name) {
  // Names that agree in their first eight characters share one table entry.
  std::string upper(name.substr(0, kDriverNameLength));
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

int FindDriver(const platform::GraphicsState& graphics, const std::string& name) {
  for (int position = 0; position < graphics.driver_count; ++position) {
    if (graphics.drivers[position].name == name) return position;
  }
  return -1;
}

}  // namespace

int16_t InstallDriver(std::string_view name, DriverDetection /*detection*/) {
  platform::Machine& machine = platform::CurrentMachine();
  if (machine.graphics_call_observer) machine.graphics_call_observer->Called(platform::GraphicsCall::kInstallDriver);
  platform::GraphicsState& graphics = machine.graphics;
  const std::string table_name = TableName(name);
  // Searching before the size check lets a known name get its old number even from a full table,
  // with its registration and modes untouched.
  int position = FindDriver(graphics, table_name);
  if (position < 0) {
    if (graphics.driver_count == platform::GraphicsState::kDriverTableSize) return kGraphicsGeneralError;
    position = graphics.driver_count++;
    graphics.drivers[position] = platform::InstalledDriver{table_name, false, {}};
  }
  return static_cast<int16_t>(platform::GraphicsState::kFirstDriverNumber + position);
}

int16_t RegisterDriver(DriverImage image) {
  platform::Machine& machine = platform::CurrentMachine();
  if (machine.graphics_call_observer) machine.graphics_call_observer->Called(platform::GraphicsCall::kRegisterDriver);
  platform::GraphicsState& graphics = machine.graphics;
  const std::optional<platform::DriverDescription> driver = platform::ReadDriverImage(image);
  // A refused image and a name that was never installed both become -1 and so report the same
  // status.
  const int position = driver ? FindDriver(graphics, driver->name) : -1;
  if (position < 0) {
    graphics.pending_status = kGraphicsInvalidDriver;
    return kGraphicsInvalidDriver;
  }
  graphics.drivers[position].registered = true;
  graphics.drivers[position].modes = driver->modes;
  graphics.pending_status = kGraphicsOk;
  // This is the bare position, not the driver number: the first driver gives 0 here but 16 from
  // InstallDriver.
  return static_cast<int16_t>(position);
}
