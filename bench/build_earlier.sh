#!/usr/bin/env bash
# Builds the program as it was at an earlier commit, for benchmarks that set
# this build's figures beside that one's over the same seconds; prints the
# program's path, or nothing when the commit is not in this clone.
# Usage: bench/build_earlier.sh BUILD-DIR COMMIT
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "$1" && pwd)
commit=$2
git rev-parse --verify --quiet "$commit^{commit}" > /dev/null || exit 0
folder="$build_dir/earlier-$commit"
if [ ! -x "$folder/build/dazzle-beads" ]; then
  rm -rf "$folder"
  mkdir -p "$folder"
  git archive "$commit" | tar -x -C "$folder" --one-top-level=source
  cmake -S "$folder/source" -B "$folder/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DDAZZLE_BUILD_BENCHMARKS=OFF > "$folder/configure.log" 2>&1
  cmake --build "$folder/build" --target dazzle-beads -j "${JOBS:-4}" > "$folder/build.log" 2>&1
fi
echo "$folder/build/dazzle-beads"
