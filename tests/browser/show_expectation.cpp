// Prints, as JSON, what the canvas must show after a sequence of shows and
// steps, from the model of the show that the native tests check the program
// against: the picture's size, its background colour, every lit pixel and the
// time all the shows' pauses ask for.
// Usage: browser-show-expectation COMMAND...
//   show WIDTH HEIGHT PAUSE_BOUND_MS   a new show (default palette, blank picture); the random sequence goes on
//   steps N                            N steps of the current show
//   clear                              the picture blanked, as the N key does
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
  int64_t earlier_shows_pause_ns = 0;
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
      if (show) earlier_shows_pause_ns += show->ElapsedNs();
      show = std::make_unique<testing_support::ModelShow>(random, width, height, pause_bound_ms);
    } else if (command == "steps" && show) {
      show->Steps(number());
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
  std::printf("],\"pauseMs\":%lld}\n",
              static_cast<long long>((earlier_shows_pause_ns + show->ElapsedNs()) / 1'000'000));
  return 0;
}
