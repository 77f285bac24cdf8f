#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds its Debian package, and
# checks that both hold dazzle-beads-capture with its manual page, and that
# the package depends on FFmpeg's libraries that the capture links.
# Usage: check_capture_install.sh <build-dir> <version>
set -euo pipefail
build_dir=$(cd "$1" && pwd)
version=$2
scratch=$(mktemp -d /tmp/dazzle-capture-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$scratch/prefix" > /dev/null
[ -x "$scratch/prefix/bin/dazzle-beads-capture" ] || fail "no bin/dazzle-beads-capture"
page="$scratch/prefix/share/man/man1/dazzle-beads-capture.1.gz"
[ -f "$page" ] || fail "no manual page"
text=$(zcat "$page")
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
  grep -q "^\.SH $section" <<< "$text" || fail "manual page has no $section section"
done
"$scratch/prefix/bin/dazzle-beads-capture" --help | grep -q -- '--output FILE' || fail "the installed program has no help"

(cd "$build_dir" && cpack -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
package=$(find "$scratch/package" -maxdepth 1 -name "dazzle-beads_${version}-*.deb")
[ -n "$package" ] || fail "no package"
contents=$(dpkg-deb -c "$package" | awk '{ print $6 }')
for file in bin/dazzle-beads-capture share/man/man1/dazzle-beads-capture.1.gz; do
  grep -qx "./usr/$file" <<< "$contents" || fail "the package lacks /usr/$file"
done
depends=$(dpkg-deb -f "$package" Depends)
for library in libavformat libavcodec libswscale; do
  grep -q "$library" <<< "$depends" || fail "Depends ($depends) omits $library"
done
echo "installed and packaged: bin/dazzle-beads-capture, its manual page; Depends: $depends"
