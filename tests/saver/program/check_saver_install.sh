#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the screen saver
# lands where xscreensaver and the desktops that list savers look: bin/, the
# link in libexec/xscreensaver/, the settings file, the desktop entry and the
# manual page.
# Usage: check_saver_install.sh <build-dir>
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d /tmp/dazzle-saver-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" > /dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/dazzle-beads-saver" ] || fail "no bin/dazzle-beads-saver"
link="$prefix/libexec/xscreensaver/dazzle-beads-saver"
[ -L "$link" ] || fail "no link libexec/xscreensaver/dazzle-beads-saver"
[ "$(readlink -f "$link")" = "$(readlink -f "$prefix/bin/dazzle-beads-saver")" ] || fail "the libexec link leads elsewhere"
"$link" --help | grep -q -- '--window-id' || fail "the saver behind the link does not run"
settings="$prefix/share/xscreensaver/config/dazzle-beads-saver.xml"
[ -f "$settings" ] || fail "no xscreensaver settings file"
xmllint --noout "$settings" || fail "the settings file is not well-formed XML"
grep -q '<screensaver name="dazzle-beads-saver"' "$settings" || fail "the settings file names another program"
entry="$prefix/share/applications/screensavers/dazzle-beads-saver.desktop"
[ -f "$entry" ] || fail "no screen saver desktop entry"
desktop-file-validate "$entry" || fail "the screen saver desktop entry does not validate"
grep -qx 'Exec=dazzle-beads-saver' "$entry" || fail "the screen saver entry does not start dazzle-beads-saver"
grep -qx 'Categories=Screensaver;' "$entry" || fail "the screen saver entry is not in the Screensaver category"
page="$prefix/share/man/man6/dazzle-beads-saver.6.gz"
[ -f "$page" ] || fail "no manual page"
text=$(zcat "$page")
for section in NAME SYNOPSIS DESCRIPTION OPTIONS XSCREENSAVER "EXIT STATUS"; do
  grep -q "^\.SH $section" <<< "$text" || fail "manual page has no $section section"
done
# Each option opens a paragraph of its own (hyphens in roff are written \-).
unescaped=$(sed 's/\\-/-/g' <<< "$text")
for option in window-id root window mode help; do
  grep -Eq "^\.BI? --$option( |$)" <<< "$unescaped" || fail "manual page does not describe --$option"
done
echo "installed: bin, libexec/xscreensaver link, settings, desktop entry, manual page"
