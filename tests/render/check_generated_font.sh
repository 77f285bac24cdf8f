#!/usr/bin/env bash
# The committed font source is what scripts/generate-vga-font.py makes from
# the console fonts of console-setup-linux today.
set -euo pipefail
cd "$(dirname "$0")/../.."
generated=$(mktemp /tmp/dazzle-font-XXXXXX.cpp)
trap 'rm -f "$generated"' EXIT
python3 scripts/generate-vga-font.py "$generated"
diff -u platform/display/render/vga_font_8x16.cpp "$generated"
