#!/usr/bin/env bash
# The browser end-to-end tests: installs the pinned playwright-core (npm ci)
# when it is missing or out of date, then runs the tests in Debian's headless
# Chromium against the web build served on 127.0.0.1.
# Exits 77 (skipped) when the web build, Node.js or Chromium is missing.
# Usage: run_e2e.sh WEB-BUILD-FOLDER SHOW-EXPECTATION-PROGRAM
set -euo pipefail
cd "$(dirname "$0")"
web_folder=$1
expectation_program=$2
chromium=${DAZZLE_CHROMIUM:-/usr/lib/chromium/chromium}
[ -s "$web_folder/dazzle-beads.wasm" ] || { echo "no web build in $web_folder"; exit 77; }
command -v node > /dev/null && command -v npm > /dev/null || { echo "node and npm not found"; exit 77; }
[ -x "$chromium" ] || { echo "no Chromium at $chromium"; exit 77; }
bash install_playwright.sh
DAZZLE_WEB_BUILD=$web_folder DAZZLE_SHOW_EXPECTATION=$expectation_program DAZZLE_CHROMIUM=$chromium \
  exec node --test --test-concurrency=1 e2e_browser.test.mjs phone_page.test.mjs offline_install.test.mjs
