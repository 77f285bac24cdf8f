// Prints, as JSON, what the canvas must show after a sequence of shows and
// steps, from the model of the show that the native tests check the program
// against: the picture's size, its background colour, every lit pixel, and the
// colour of every flash of the background in those steps.
// Usage: browser-show-expectation COMMAND...
//   show WIDTH HEIGHT PAUSE_BOUND_MS   a new show (default palette, blank picture); the random sequence goes on
//   steps N                            N steps of the current show
//   clear                              the picture blanked, as the N key does
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/vga_colours.h"
#include "tests/support/show_model.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: browser-show-expectation [show WIDTH HEIGHT PAUSE_BOUND_MS | steps N | clear]...\n");
  return 2;
}

void PrintColour(platform::Rgb colour) {
  std::printf("[%u,%u,%u]", unsigned{colour.red}, unsigned{colour.green}, unsigned{colour.blue});
}

}  // namespace

int main(int argc, char** argv) {
  testing_support::ModelRandom random;
  std::unique_ptr<testing_support::ModelShow> show;
  uint16_t width = 0;
  std::vector<platform::Rgb> flashes;
  for (int place = 1; place < argc; ++place) {
    const std::string command = argv[place];
    const auto number = [&]() -> unsigned long {
      if (++place >= argc) std::exit(Usage());
      return std::strtoul(argv[place], nullptr, 10);
    };
    if (command == "show") {
      width = static_cast<uint16_t>(number());
      const auto height = static_cast<uint16_t>(number());
      const auto pause_bound_ms = static_cast<uint16_t>(number());
      show = std::make_unique<testing_support::ModelShow>(random, width, height, pause_bound_ms);
    } else if (command == "steps" && show) {
      for (unsigned long count = number(); count > 0; --count) {
        const testing_support::ModelStep step = show->Step();
        // A step that gives entry 0 a colour but black flashes the whole background until the step's end.
        if (step.palette_index == 0 && (step.red | step.green | step.blue) != 0) {
          flashes.push_back(platform::PaletteEntryRgb(platform::PaletteColour{
              static_cast<uint8_t>(step.red), static_cast<uint8_t>(step.green), static_cast<uint8_t>(step.blue)}));
        }
      }
    } else if (command == "clear" && show) {
      show->Clear();
    } else {
      return Usage();
    }
  }
  if (!show) return Usage();
  const std::vector<uint8_t>& picture = show->Framebuffer();
  const auto& palette = show->Palette();
  std::printf("{\"width\":%u,\"height\":%zu,\"background\":", width, picture.size() / width);
  PrintColour(platform::PaletteEntryRgb(palette[0]));
  std::printf(",\"lit\":[");
  bool first = true;
  for (size_t offset = 0; offset < picture.size(); ++offset) {
    if (picture[offset] == 0) continue;
    std::printf("%s[%zu,%zu,", first ? "" : ",", offset % width, offset / width);
    PrintColour(platform::PaletteEntryRgb(palette[picture[offset]]));
    std::printf("]");
    first = false;
  }
  std::printf("],\"flashes\":[");
  for (size_t at = 0; at < flashes.size(); ++at) {
    if (at > 0) std::printf(",");
    PrintColour(flashes[at]);
  }
  std::printf("]}\n");
  return 0;
}
