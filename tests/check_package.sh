#!/usr/bin/env bash
# Builds the Debian package of this build into a scratch folder and checks its
# version, that it holds what the install puts, and that it depends on the
# package of every shared library the program links, whichever displays the
# build has.
# Usage: check_package.sh <build-dir> with-window|without-window <version>
set -euo pipefail
build_dir=$(cd "$1" && pwd)
window=$2
version=$3
scratch=$(mktemp -d /tmp/dazzle-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
(cd "$build_dir" && cpack -G DEB -B "$scratch" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
package=$(find "$scratch" -maxdepth 1 -name "dazzle-beads_${version}-*.deb")
[ -n "$package" ] || fail "no dazzle-beads_${version}-*.deb in: $(ls "$scratch")"
[ "$(dpkg-deb -f "$package" Version)" = "${version}-1" ] || fail "version $(dpkg-deb -f "$package" Version)"

contents=$(dpkg-deb -c "$package" | awk '{ print $6 }')
holds() { grep -qx "./usr/$1" <<< "$contents"; }
for file in bin/dazzle-beads share/man/man6/dazzle-beads.6.gz share/doc/dazzle-beads/copyright \
            share/doc/dazzle-beads/changelog.Debian.gz; do
  holds "$file" || fail "the package lacks /usr/$file"
done
# The window brings its desktop entry and icon, and the screen saver that draws through it with its own files.
for file in share/applications/dazzle-beads.desktop share/icons/hicolor/scalable/apps/dazzle-beads.svg \
            bin/dazzle-beads-saver libexec/xscreensaver/dazzle-beads-saver \
            share/xscreensaver/config/dazzle-beads-saver.xml \
            share/applications/screensavers/dazzle-beads-saver.desktop share/man/man6/dazzle-beads-saver.6.gz; do
  if [ "$window" = with-window ]; then
    holds "$file" || fail "the package lacks /usr/$file"
  else
    ! holds "$file" || fail "the package of a build without the window holds /usr/$file"
  fi
done

# Each library the packaged program links comes from a package that Depends names.
depends=$(dpkg-deb -f "$package" Depends)
dpkg-deb -x "$package" "$scratch/root"
needed_packages=()
while read -r library_path; do
  owner=$(dpkg -S "$library_path" 2>/dev/null || dpkg -S "$(realpath "$library_path")" 2>/dev/null \
          || dpkg -S "${library_path#/usr}" 2>/dev/null) || fail "no package holds $library_path"
  needed_packages+=("${owner%%:*}")
done < <(program="$scratch/root/usr/bin/dazzle-beads"
         # The libraries it names itself, not those they bring along, found where the loader finds them.
         needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
         ldd "$program" | awk -v needed="$needed" 'BEGIN { split(needed, names, "\n"); for (i in names) wanted[names[i]] = 1 }
                                                   $2 == "=>" && ($1 in wanted) { print $3 }')
depended_on=$(tr ',' '\n' <<< "$depends" | awk '{ print $1 }')
for needed in $(printf '%s\n' "${needed_packages[@]}" | sort -u); do
  grep -qxF "$needed" <<< "$depended_on" || fail "Depends ($depends) omits $needed"
done
if [ "$window" = without-window ]; then
  ! grep -qE 'libsdl2|libx11' <<< "$depends" || fail "a build without the window depends on $depends"
fi
echo "package $(basename "$package"): Depends: $depends"
