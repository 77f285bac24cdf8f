// The open graphics screen: opening a driver mode, plotting, the palette,
// clearing and closing; drawing while closed ends the program.
#include <algorithm>
#include <new>

#include "platform/console/console.h"
#include "platform/graphics/default_palette.h"
#include "platform/graphics/graphics.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace {

using platform::GraphicsState;
using platform::VideoState;

// Opens and closes the indexed graphics screen and changes its pixels and palette in the machine's
// video state. OpenGraphics takes the picture size from a registered driver's mode table and
// leaves its result as the pending status. Picture changes are recorded in video.plots, while
// palette changes raise palette_generation. Drawing calls end the program when no screen is open,
// whereas CloseGraphics then only sets the status.
constexpr int16_t kLowResolutionMode = 0;

// Ends the program the way the graphics layer always has, when a drawing
// call comes while no graphics screen is open.
[[noreturn]] void DrawingWhileClosed() {
  WriteLine("BGI Error: Graphics not initialized (use InitGraph)");
  EndProgram(1);
}

int16_t Fail(GraphicsState& graphics, int16_t status) {
  graphics.pending_status = status;
  return status;
}

// The fill bypasses RecordPlot, so the whole picture is recorded as changed instead.
void ResetPicture(VideoState& video) {
  std::fill(video.framebuffer.begin(), video.framebuffer.end(), 0);
  video.plots.RecordWholePicture();
}

}  // namespace

void OpenGraphics(int16_t& driver_number, int16_t& driver_mode, std::string_view /*driver_path*/) {
  platform::Machine& machine = platform::CurrentMachine();
  if (machine.graphics_call_observer) machine.graphics_call_observer->Called(platform::GraphicsCall::kOpenGraphics);
  GraphicsState& graphics = machine.graphics;
  VideoState& video = machine.video;

  // Driver number 16 is position 0; 15 gives -1 and is refused below.
  const int position = driver_number - GraphicsState::kFirstDriverNumber;
  if (position < 0 || position >= graphics.driver_count) {
    Fail(graphics, kGraphicsInvalidDriver);
    return;
  }
  const platform::InstalledDriver& driver = graphics.drivers[position];
  if (!driver.registered) {
    // Drivers are never read from files, so an unregistered one is not found.
    Fail(graphics, kGraphicsDriverFileNotFound);
    return;
  }
  if (driver_mode < 0 || driver_mode >= static_cast<int>(driver.modes.size())) {
    Fail(graphics, kGraphicsGeneralError);
    return;
  }

  platform::DriverModeSize size = driver.modes[driver_mode];
  // The display is asked before any video state changes, so a refusal can simply return.
  switch (machine.display.OpenGraphicsScreen(size.width, size.height)) {
    case platform::GraphicsOffer::kOffered:
      break;
    case platform::GraphicsOffer::kOnlyLowResolution:
      // Mode 0 exists here, because the range check above has already refused an empty mode table.
      size = driver.modes[kLowResolutionMode];
      break;
    case platform::GraphicsOffer::kUnavailable:
      Fail(graphics, kGraphicsGeneralError);
      return;
  }

  try {
    // Widening to size_t first keeps the product of two 16-bit sizes from overflowing int.
    video.framebuffer.assign(size_t{size.width} * size.height, 0);
  } catch (const std::bad_alloc&) {
    // The display has already opened its graphics screen, so it must be closed again; the mode and
    // palette are only set further down.
    machine.display.CloseGraphicsScreen();
    Fail(graphics, kGraphicsNotEnoughMemory);
    return;
  }
  // On a second open, video.mode is already kGraphics; remembering that would make CloseGraphics
  // return to graphics instead of text.
  if (!graphics.open) graphics.remembered_text_mode = video.mode;
  graphics.open = true;
  graphics.position_x = 0;
  graphics.position_y = 0;
  graphics.pending_status = kGraphicsOk;
  video.graphics_width = size.width;
  video.graphics_height = size.height;
  video.palette = platform::DefaultPalette();
  ++video.palette_generation;
  video.plots.RecordWholePicture();
  video.mode = platform::ScreenMode::kGraphics;
}

int16_t ReadGraphStatus() {
  GraphicsState& graphics = platform::CurrentMachine().graphics;
  // The status is handed out once: a second call gives 0 unless another call has set it in
  // between.
  const int16_t status = graphics.pending_status;
  graphics.pending_status = kGraphicsOk;
  return status;
}

void PlotPixel(int16_t x, int16_t y, uint16_t colour) {
  platform::Machine& machine = platform::CurrentMachine();
  if (!machine.graphics.open) DrawingWhileClosed();
  VideoState& video = machine.video;
  // Without the check on x, (320, 0) in a 320-wide picture would land on the first pixel of row 1.
  if (x < 0 || y < 0 || x >= video.graphics_width || y >= video.graphics_height) return;
  // Rows lie one after another without padding: (10, 2) at width 320 is offset 650.
  const uint32_t offset = static_cast<uint32_t>(y) * video.graphics_width + static_cast<uint32_t>(x);
  video.framebuffer[offset] = static_cast<uint8_t>(colour & 0xFF);
  video.plots.RecordPlot(offset);
}

void SetPaletteRGB(int16_t index, int16_t red, int16_t green, int16_t blue) {
  platform::Machine& machine = platform::CurrentMachine();
  if (!machine.graphics.open) DrawingWhileClosed();
  // Masking wraps instead of clamping: 63 stays 63, but 64 becomes 0.
  const platform::PaletteColour colour{static_cast<uint8_t>(red & 0x3F), static_cast<uint8_t>(green & 0x3F),
                                       static_cast<uint8_t>(blue & 0x3F)};
  platform::PaletteColour& entry = machine.video.palette[index & 0xFF];
  // Setting an entry to the colour it already has does not count as a palette change.
  if (entry == colour) return;
  entry = colour;
  ++machine.video.palette_generation;
}

void ClearGraphics() {
  platform::Machine& machine = platform::CurrentMachine();
  if (!machine.graphics.open) DrawingWhileClosed();
  ResetPicture(machine.video);
  machine.graphics.position_x = 0;
  machine.graphics.position_y = 0;
}

void CloseGraphics() {
  platform::Machine& machine = platform::CurrentMachine();
  GraphicsState& graphics = machine.graphics;
  if (!graphics.open) {
    graphics.pending_status = kGraphicsNotOpen;
    return;
  }
  VideoState& video = machine.video;
  machine.display.CloseGraphicsScreen();
  graphics.open = false;
  video.mode = graphics.remembered_text_mode;
  video.framebuffer.clear();
  // clear() alone keeps the capacity; this asks for the memory to be given back.
  video.framebuffer.shrink_to_fit();
  video.graphics_width = 0;
  video.graphics_height = 0;
  video.plots.RecordWholePicture();
  ++video.text_generation;
}
