// The 256-colour graphics device with its driver interface: a driver table,
// a driver image held in memory, one pending status, an indexed framebuffer
// and an 18-bit palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Status codes of the graphics device.
constexpr int16_t kGraphicsOk = 0;
constexpr int16_t kGraphicsNotOpen = -1;
constexpr int16_t kGraphicsDriverFileNotFound = -3;
constexpr int16_t kGraphicsInvalidDriver = -4;
constexpr int16_t kGraphicsNotEnoughMemory = -5;
constexpr int16_t kGraphicsGeneralError = -11;

// A routine that detects the card for a driver and returns its best mode.
using DriverDetection = int16_t (*)();

// A driver image as the program holds it in memory.
struct DriverImage {
  const uint8_t* bytes;
  size_t size;
};

// Installs a driver under its name (upper case, up to 8 characters) and returns its number: 16 for the first, the old number for a known name, -11 when the table is full.
int16_t InstallDriver(std::string_view name, DriverDetection detection);
// Attaches a driver image to the installed driver of its own name; returns its table position, or -4 (also the pending status) for an invalid image or a name not installed.
int16_t RegisterDriver(DriverImage image);
// The 256-colour driver's image, built into the program.
DriverImage Bgi256DriverImage();
// Opens graphics with the driver and mode given and sets the pending status; on failure the text screen and cursor stay as they were.
void OpenGraphics(int16_t& driver_number, int16_t& driver_mode, std::string_view driver_path);
// Returns the pending status and resets it to 0.
int16_t ReadGraphStatus();
// Sets the pixel at (x, y) to the palette index in the low 8 bits of colour; a pixel outside the drawing area is dropped.
void PlotPixel(int16_t x, int16_t y, uint16_t colour);
// Sets the palette entry (low 8 bits of index) to the low 6 bits of each component; every pixel of that index changes at once.
void SetPaletteRGB(int16_t index, int16_t red, int16_t green, int16_t blue);
// Sets the whole drawing area to index 0 and the position to (0,0); the palette stays.
void ClearGraphics();
// Goes back to the remembered text mode and frees the picture; when graphics is not open, only sets the pending status to -1.
void CloseGraphics();
