#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the program, its
# desktop entry, icon and manual page land where desktops and man look.
# Usage: check_install.sh <build-dir>
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d /tmp/dazzle-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" > /dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/dazzle-beads" ] || fail "no bin/dazzle-beads"
desktop="$prefix/share/applications/dazzle-beads.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=dazzle-beads' "$desktop" || fail "desktop entry does not start dazzle-beads"
grep -qx 'Icon=dazzle-beads' "$desktop" || fail "desktop entry names no icon"
# The program itself is no screen saver; dazzle-beads-saver has an entry of its own.
if grep -q '^Categories=.*Screensaver' "$desktop"; then fail "desktop entry claims to be a screen saver"; fi
grep -q '^Categories=.*Amusement;' "$desktop" || fail "desktop entry is not an amusement"
icon="$prefix/share/icons/hicolor/scalable/apps/dazzle-beads.svg"
[ -f "$icon" ] || fail "no icon"
grep -q '<svg' "$icon" || fail "icon is no SVG"
page="$prefix/share/man/man6/dazzle-beads.6.gz"
[ -f "$page" ] || fail "no manual page"
text=$(zcat "$page")
for section in NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS"; do
  grep -q "^\.SH $section" <<< "$text" || fail "manual page has no $section section"
done
echo "installed: bin, desktop entry, icon, manual page"
