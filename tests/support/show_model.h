// An independent model of the light show for checking the real one: the
// program's random sequence, the nine draws of a step in their order, and
// the picture and palette those steps leave.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/video_state.h"

namespace testing_support {

// The program's generator: state * 134775813 + 1, the result the upper bits of state * n.
class ModelRandom {
 public:
  uint16_t Below(uint16_t n) {
    state_ = state_ * 0x08088405u + 1u;
    return static_cast<uint16_t>((uint64_t{state_} * n) >> 32);
  }
  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 0;
};

// The nine numbers of one show step, in the order they are drawn.
struct ModelStep {
  uint16_t x, y, colour_index;
  uint16_t first_pause_ms;  // before the 1 ms pause that follows it
  uint16_t palette_index, red, green, blue;
  uint16_t second_pause_ms;
};

inline ModelStep DrawStep(ModelRandom& random, uint16_t width, uint16_t height, uint16_t pause_bound_ms) {
  ModelStep step{};
  step.x = random.Below(width);
  step.y = random.Below(height);
  step.colour_index = random.Below(256);
  step.first_pause_ms = random.Below(pause_bound_ms);
  step.palette_index = random.Below(256);
  step.red = random.Below(64);
  step.green = random.Below(64);
  step.blue = random.Below(64);
  step.second_pause_ms = random.Below(pause_bound_ms);
  return step;
}

// The standard VGA palette of a freshly opened 256-colour mode, read from the project's asset.
inline std::array<platform::PaletteColour, 256> ReadDefaultPalette() {
  const std::string source = __FILE__;
  const std::string path = source.substr(0, source.rfind("tests/support/")) + "assets/vga-default-palette.txt";
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::array<platform::PaletteColour, 256> palette{};
  std::string line;
  int entries = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int index = 0, red = 0, green = 0, blue = 0;
    fields >> index >> red >> green >> blue;
    palette.at(index) =
        platform::PaletteColour{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
    ++entries;
  }
  if (entries != 256) throw std::runtime_error(path + " does not list 256 entries");
  return palette;
}

// A show as the model runs it: the picture of the mode, its palette and every pause asked for.
class ModelShow {
 public:
  ModelShow(ModelRandom& random, uint16_t width, uint16_t height, uint16_t pause_bound_ms)
      : random_(random),
        width_(width),
        height_(height),
        pause_bound_ms_(pause_bound_ms),
        framebuffer_(size_t{width} * height, 0),
        palette_(ReadDefaultPalette()) {}

  // Runs one step; returns its draws.
  ModelStep Step() {
    const ModelStep step = DrawStep(random_, width_, height_, pause_bound_ms_);
    framebuffer_[size_t{step.y} * width_ + step.x] = static_cast<uint8_t>(step.colour_index);
    AddPause(step.first_pause_ms);
    AddPause(1);
    palette_[step.palette_index] = platform::PaletteColour{
        static_cast<uint8_t>(step.red), static_cast<uint8_t>(step.green), static_cast<uint8_t>(step.blue)};
    AddPause(step.second_pause_ms);
    AddPause(1);
    palette_[0] = platform::PaletteColour{0, 0, 0};
    return step;
  }
  void Steps(uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) Step();
  }
  void Clear() { std::fill(framebuffer_.begin(), framebuffer_.end(), 0); }

  const std::vector<uint8_t>& Framebuffer() const { return framebuffer_; }
  std::vector<uint8_t>& Framebuffer() { return framebuffer_; }
  const std::array<platform::PaletteColour, 256>& Palette() const { return palette_; }
  // Every pause of more than 0 ms, in ns, in order: a pause of 0 ms waits for nothing.
  const std::vector<int64_t>& PausesNs() const { return pauses_ns_; }
  int64_t ElapsedNs() const { return elapsed_ns_; }

 private:
  void AddPause(uint16_t milliseconds) {
    if (milliseconds == 0) return;
    pauses_ns_.push_back(int64_t{milliseconds} * 1'000'000);
    elapsed_ns_ += int64_t{milliseconds} * 1'000'000;
  }

  ModelRandom& random_;
  uint16_t width_, height_, pause_bound_ms_;
  std::vector<uint8_t> framebuffer_;
  std::array<platform::PaletteColour, 256> palette_;
  std::vector<int64_t> pauses_ns_;
  int64_t elapsed_ns_ = 0;
};

}  // namespace testing_support
