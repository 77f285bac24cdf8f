// The search behind StepsShown. A shown frame is taken between two waits of
// the show: after a step's plot (its palette change still to come) or after
// its palette change (entry 0 not yet black again). For each such state the
// model keeps, per palette index, the window area its pixels cover, so the
// lit area is known at once; only a state whose lit area equals the
// screenshot's is compared pixel by pixel.
#include "tests/saver/program/shown_sequence.h"

#include <array>
#include <vector>

#include "platform/display/vga_colours.h"
#include "tests/support/show_model.h"

namespace saver_e2e {
namespace {

using testing_support::ModelRandom;

uint32_t PackedRgb(const platform::PaletteColour& colour) {
  const platform::Rgb rgb = platform::PaletteEntryRgb(colour);
  return uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
}

bool Black(const platform::PaletteColour& colour) { return colour.red == 0 && colour.green == 0 && colour.blue == 0; }

// The index counts and the framebuffer must change together. The counts keep summing to the
// picture rectangle's area, which lets LitArea stand in for a walk over the pixels.
class ModelPicture {
 public:
  ModelPicture(const ExpectedShow& expected)
      : width_(expected.mode.screen_width),
        height_(expected.mode.screen_height),
        layout_(platform::LayOutPicture(width_, height_, expected.window.width, expected.window.height)),
        framebuffer_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0),
        palette_(testing_support::ReadDefaultPalette()) {
    // The framebuffer starts as all zeros, so index 0 owns the whole picture rectangle and the
    // other counts start at 0. The black border around the rectangle is in no count.
    area_of_index_[0] = int64_t{layout_.rect.width} * layout_.rect.height;
  }

  // Moves the pixel's window area from its old index to the new one, so the old index must be read
  // before it is overwritten. A source pixel stretched over 3 window columns and 2 rows moves 6;
  // plotting the index already there takes off and adds the same area.
  void Plot(int x, int y, uint8_t index) {
    uint8_t& pixel = framebuffer_[size_t{static_cast<uint32_t>(y)} * width_ + x];
    const int64_t area = int64_t{layout_.columns.first[x + 1] - layout_.columns.first[x]} *
                         (layout_.rows.first[y + 1] - layout_.rows.first[y]);
    area_of_index_[pixel] -= area;
    area_of_index_[index] += area;
    pixel = index;
  }
  void SetEntry(int index, const platform::PaletteColour& colour) { palette_[index] = colour; }

  // Agrees with LitPixelsIn only as long as an entry that is not Black converts to a nonzero RGB
  // value; otherwise StepsShown would pass over a matching state.
  int64_t LitArea() const {
    int64_t lit = 0;
    for (int index = 0; index < 256; ++index) lit += Black(palette_[index]) ? 0 : area_of_index_[index];
    return lit;
  }

  // Every window pixel as the model shows it: black outside the picture.
  bool Matches(const Screenshot& shot, const Box& window) const {
    const platform::ScreenRect& rect = layout_.rect;
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < window.width; ++x) {
        uint32_t expected = 0;
        // The layout's tables count from the picture's corner, so the rectangle's offset is taken
        // off before the lookup, while the shot is read at the window's offset.
        if (x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height) {
          const int source_x = layout_.columns.source_of[x - rect.x];
          const int source_y = layout_.rows.source_of[y - rect.y];
          expected = PackedRgb(palette_[framebuffer_[size_t{static_cast<uint32_t>(source_y)} * width_ + source_x]]);
        }
        if (shot.At(window.x + x, window.y + y) != expected) return false;
      }
    }
    return true;
  }

 private:
  // Members are initialised in this order, and layout_ and framebuffer_ are built from the width
  // and height, so those two must stay first.
  int width_;
  int height_;
  platform::PictureLayout layout_;
  std::vector<uint8_t> framebuffer_;
  std::array<platform::PaletteColour, 256> palette_;
  std::array<int64_t, 256> area_of_index_{};
};

int64_t LitPixelsIn(const Screenshot& shot, const Box& window) {
  int64_t lit = 0;
  for (int y = window.y; y < window.y + window.height; ++y) {
    for (int x = window.x; x < window.x + window.width; ++x) lit += shot.At(x, y) != 0;
  }
  return lit;
}

}  // namespace

std::optional<uint64_t> StepsShown(const Screenshot& shot, const ExpectedShow& expected, uint64_t most_steps) {
  const Box& window = expected.window;
  if (window.x < 0 || window.y < 0 || window.x + window.width > shot.width || window.y + window.height > shot.height) {
    return std::nullopt;
  }
  const int64_t lit_shown = LitPixelsIn(shot, window);
  ModelRandom random;
  // The results are thrown away; the calls only move the generator on to the window's start point.
  for (uint32_t draw = 0; draw < expected.start_draws; ++draw) random.Below(1);
  ModelPicture picture(expected);
  const ModeChoice& mode = expected.mode;
  for (uint64_t step = 1; step <= most_steps; ++step) {
    const testing_support::ModelStep drawn =
        testing_support::DrawStep(random, mode.screen_width, mode.screen_height, mode.pause_bound_ms);
    picture.Plot(drawn.x, drawn.y, static_cast<uint8_t>(drawn.colour_index));
    // The earliest match is returned, so when several states look alike the lowest step is
    // reported.
    if (picture.LitArea() == lit_shown && picture.Matches(shot, window)) return step;
    picture.SetEntry(drawn.palette_index,
                     platform::PaletteColour{static_cast<uint8_t>(drawn.red), static_cast<uint8_t>(drawn.green),
                                             static_cast<uint8_t>(drawn.blue)});
    if (picture.LitArea() == lit_shown && picture.Matches(shot, window)) return step;
    // When the step's palette change hit entry 0, every pixel still at index 0 was lit for the
    // comparison above. It must be black again before the next plot is compared.
    picture.SetEntry(0, platform::PaletteColour{0, 0, 0});
  }
  return std::nullopt;
}

// Crops the window out first, so a neighbouring monitor's colours stay out of the message.
std::string DescribeWindow(const Screenshot& shot, const Box& window) {
  if (window.x + window.width > shot.width || window.y + window.height > shot.height) return "the window is off screen";
  Screenshot part;
  part.width = window.width;
  part.height = window.height;
  for (int y = window.y; y < window.y + window.height; ++y) {
    for (int x = window.x; x < window.x + window.width; ++x) part.pixels.push_back(shot.At(x, y));
  }
  return testing_support::DescribeColours(part);
}

}  // namespace saver_e2e
