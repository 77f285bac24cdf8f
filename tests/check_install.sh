#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the program, its
# manual page and documentation land where man and dpkg look, and the desktop
# entry and icon where desktops look, exactly when the window is built.
# Usage: check_install.sh <build-dir> with-window|without-window
set -euo pipefail
build_dir=$1
window=$2
prefix=$(mktemp -d /tmp/dazzle-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" > /dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/dazzle-beads" ] || fail "no bin/dazzle-beads"
page="$prefix/share/man/man6/dazzle-beads.6.gz"
[ -f "$page" ] || fail "no manual page"
text=$(zcat "$page")
for section in NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS"; do
  grep -q "^\.SH $section" <<< "$text" || fail "manual page has no $section section"
done

documentation="$prefix/share/doc/dazzle-beads"
copyright="$documentation/copyright"
[ -f "$copyright" ] || fail "no copyright file"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" \
  || fail "copyright file is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "copyright file has no stanza for the whole source"
grep -qx 'Files: platform/display/render/vga_font_8x16.cpp' "$copyright" || fail "copyright file omits the font"
# Every licence a stanza names is given in full in a paragraph of its own.
for licence in $(sed -n 's/^License: //p' "$copyright" | sort -u); do
  [ "$(grep -cx "License: $licence" "$copyright")" -ge 2 ] || fail "copyright file lacks the text of $licence"
done
zcat "$documentation/changelog.Debian.gz" | head -1 | grep -q '^dazzle-beads (' || fail "no Debian changelog"
[ -f "$documentation/README.md" ] || fail "no README.md"

desktop="$prefix/share/applications/dazzle-beads.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/dazzle-beads.svg"
if [ "$window" = without-window ]; then
  [ ! -e "$desktop" ] || fail "a desktop entry for a build without the window"
  [ ! -e "$icon" ] || fail "an icon for a build without the window"
  [ ! -e "$prefix/bin/dazzle-beads-saver" ] || fail "a screen saver for a build without the window"
  echo "installed: bin, manual page, copyright, changelog, README; no desktop entry or icon"
  exit 0
fi
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=dazzle-beads' "$desktop" || fail "desktop entry does not start dazzle-beads"
grep -qx 'Icon=dazzle-beads' "$desktop" || fail "desktop entry names no icon"
# The program itself is no screen saver; dazzle-beads-saver has an entry of its own.
if grep -q '^Categories=.*Screensaver' "$desktop"; then fail "desktop entry claims to be a screen saver"; fi
grep -q '^Categories=.*Amusement;' "$desktop" || fail "desktop entry is not an amusement"
[ -f "$icon" ] || fail "no icon"
grep -q '<svg' "$icon" || fail "icon is no SVG"
echo "installed: bin, manual page, copyright, changelog, README, desktop entry, icon"
