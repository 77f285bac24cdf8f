#!/usr/bin/env bash
# Installs the Debian packages that one make target needs and that are
# missing: as root with apt-get, otherwise it names them and fails.
# Usage: install-dependencies.sh TARGET   (run, build, test, bench, fuzz, package, install; all: every list)
#
# The packages are listed in scripts/packages/*.txt, one a line. Each list
# says which make targets need it in its second line, for example
#   # make targets: test bench
# so a new kind of test brings its own list (say scripts/packages/wayland-test.txt
# naming sway and wtype, with "# make targets: test") and nothing here changes.
# A new make target names itself in the lists it needs and calls this script
# with its name.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?"usage: $0 TARGET (run, build, test, bench, fuzz, package, install or all)"}

wanted=()
for list in scripts/packages/*.txt; do
  targets=$(sed -n 's/^# *make targets: *//p' "$list")
  [[ "$target" == all || " $targets " == *" $target "* ]] || continue
  while read -r package _; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    wanted+=("$package")
  done < "$list"
done
if [ ${#wanted[@]} -eq 0 ]; then
  echo "install-dependencies.sh: no package list in scripts/packages/ names the target '$target'" >&2
  exit 1
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages for '$target': ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing for '$target': ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Waits for another apt-get or dpkg that holds the lock rather than failing.
apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
