#!/usr/bin/env bash
# Installs the pinned playwright-core into tests/browser/node_modules with
# npm ci, unless node_modules already matches the lock file.
set -euo pipefail
cd "$(dirname "$0")"
cmp -s package-lock.json node_modules/.dazzle-installed-lock 2> /dev/null && exit 0
npm ci --no-audit --no-fund --loglevel=error > npm-ci.log 2>&1 || { cat npm-ci.log; exit 1; }
cp package-lock.json node_modules/.dazzle-installed-lock
