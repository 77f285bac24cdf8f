// Counting lit halves: each captured cell split into its upper and lower
// colour as the screen model reads half blocks, the commonest colour taken
// for the background.
#include "tests/terminal/pane_lights.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/terminal/screen_model.h"

namespace terminal_testing {

int LitPictureHalves(const PaneCapture& capture) {
  std::map<std::string, int> counts;
  std::vector<std::string> halves;
  auto key = [](const platform::TerminalColour& colour) {
    return std::to_string(static_cast<int>(colour.kind)) + ":" + std::to_string(colour.index) + ":" +
           std::to_string(colour.red) + "," + std::to_string(colour.green) + "," + std::to_string(colour.blue);
  };
  for (const auto& row : capture.rows) {
    for (const auto& cell : row) {
      if (!cell.captured) continue;  // erased to the background
      const CellHalves cell_halves = HalvesOf(cell.glyph, cell.foreground, cell.background);
      const std::string upper = key(cell_halves.upper);
      const std::string lower = key(cell_halves.lower);
      halves.push_back(upper);
      halves.push_back(lower);
      ++counts[upper];
      ++counts[lower];
    }
  }
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  return static_cast<int>(halves.size()) - most;
}

}  // namespace terminal_testing
