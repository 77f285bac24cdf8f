#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while on a
# scratch copy of its seed corpus. Usage: run-fuzzers.sh [seconds-each]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build_dir=build-fuzz
# The fuzz preset (CMakePresets.json): clang, the terminal display, no window, tests or benchmarks.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}" --target console-fuzzer \
  $(cmake --build --preset fuzz --target help | grep -o 'key-decoder-fuzzer' | head -1) >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for fuzzer in "$build_dir"/fuzz/*-fuzzer; do
  name=$(basename "$fuzzer" -fuzzer)
  mkdir -p "$scratch/$name"
  cp -r fuzz/corpus/"$name"/. "$scratch/$name"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$scratch/$name-" \
      "$scratch/$name" > "$scratch/$name.log" 2>&1; then
    echo "$name: finding:"; tail -40 "$scratch/$name.log"; status=1
    cp "$scratch/$name"-crash-* "$scratch/$name"-leak-* . 2>/dev/null || true
  else
    grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$scratch/$name.log" | tail -2
  fi
done
exit $status
