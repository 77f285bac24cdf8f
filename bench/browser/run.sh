#!/usr/bin/env bash
# The browser benchmark (bench.mjs) on the web build of BUILD-DIR (its web/
# folder, which make test fills; built here when missing).
# Usage: bash bench/browser/run.sh [BUILD-DIR] [SECONDS]   (default build, 20 s a scenario)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
web_folder="$build_dir/web"
[ -s "$web_folder/dazzle-beads.wasm" ] || bash tests/browser/build_web.sh "$PWD" "$web_folder"
bash tests/browser/install_playwright.sh
node bench/browser/bench.mjs "$web_folder" "$seconds"
