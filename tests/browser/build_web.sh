#!/usr/bin/env bash
# Builds the web page (index.html, dazzle-beads.js, dazzle-beads.wasm) for the
# browser tests with the web preset, as make web does, into its own folder of
# the test build.
# Exits 77 (skipped) when Emscripten is not installed.
# Usage: build_web.sh SOURCE-FOLDER WEB-BUILD-FOLDER
set -euo pipefail
source_folder=$1
web_folder=$2
if ! command -v emcc > /dev/null; then
  echo "emcc not found: install the packages of scripts/packages/browser.txt (make web installs them)"
  exit 77
fi
# The web preset holds Emscripten's toolchain and the environment its optimiser needs; only the folder is the test's.
cd "$source_folder"
cmake --preset web -B "$web_folder" > "$web_folder.configure.log" 2>&1 || { cat "$web_folder.configure.log"; exit 1; }
cmake --build "$web_folder" -j 4
for file in index.html dazzle-beads.js dazzle-beads.wasm; do
  [ -s "$web_folder/$file" ] || { echo "the web build made no $file"; exit 1; }
done
echo "web build: $(cd "$web_folder" && ls -l index.html dazzle-beads.js dazzle-beads.wasm | awk '{ print $9, $5 }' | paste -sd ' ')"
