#!/usr/bin/env bash
# Regenerates platform/graphics/default_palette.cpp from assets/vga-default-palette.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
{ echo '// The palette the card sets with a 256-colour mode: the 16 text colours, a'
  echo '// grey ramp, 24 hues in 3 saturations and 3 intensities, then black.'
  echo '// Generated from assets/vga-default-palette.txt by scripts/generate-default-palette.sh.'
  echo '#include "platform/graphics/default_palette.h"'
  echo
  echo 'namespace platform {'
  echo
  echo 'const std::array<PaletteColour, 256>& DefaultPalette() {'
  echo '  // clang-format off'
  echo '  static const std::array<PaletteColour, 256> palette = {{'
  grep -v '^#' assets/vga-default-palette.txt | awk '{printf "      {%d, %d, %d},\n", $2, $3, $4}'
  echo '  }};'
  echo '  // clang-format on'
  echo '  return palette;'
  echo '}'
  echo
  echo '}  // namespace platform'
} > platform/graphics/default_palette.cpp
