#!/usr/bin/env bash
# The capture's speed and memory, measured in one run: one picture of the
# 1024x768 show after 8 hours at 1440x1080; 30 s of that show from its start
# as 1440x1080, 60 fps H.264, against the 30 s it plays for; and the peak
# resident memory of 10 s and of 30 s of it side by side, which must not grow
# with the length.
# Usage: bash bench/capture/run.sh [build-dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build}
capture="$build_dir/app/capture/dazzle-beads-capture"
[ -x "$capture" ] || { echo "no $capture: build $build_dir with FFmpeg's libraries first" >&2; exit 1; }
source bench/process_measures.sh  # the script runs from the top of the repository
work=$(mktemp -d /tmp/dazzle-capture-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# measure ARGUMENTS...: runs the capture to its end; sets wall_ns and peak_kib (VmHWM, looked at every 20 ms).
measure() {
  local start_ns pid hwm
  start_ns=$(now_ns)
  "$capture" "$@" 2> "$work/stderr" &
  pid=$!
  peak_kib=0
  while kill -0 "$pid" 2>/dev/null; do
    hwm=$(status_kib "$pid" VmHWM 2>/dev/null || true)
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak_kib" ] && peak_kib=$hwm
    sleep 0.02
  done
  if ! wait "$pid"; then
    echo "the capture failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  wall_ns=$(( $(now_ns) - start_ns ))
}
seconds_of() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
mib_of() { awk -v kib="$1" 'BEGIN { printf "%.1f", kib / 1024 }'; }

measure --mode 4 --at 8h --output "$work/night.png"
picture_seconds=$(seconds_of "$wall_ns")
measure --mode 4 --seconds 10 --output "$work/short.mp4"
short_mib=$(mib_of "$peak_kib")
measure --mode 4 --seconds 30 --output "$work/long.mp4"
long_seconds=$(seconds_of "$wall_ns")
long_mib=$(mib_of "$peak_kib")
speed=$(awk -v wall="$long_seconds" 'BEGIN { printf "%.2f", 30 / wall }')
growth=$(awk -v short="$short_mib" -v long="$long_mib" 'BEGIN { printf "%.2f", 100 * (long - short) / short }')

printf 'dazzle-beads-capture, 1024x768 show, %s cores\n' "$(nproc)"
printf '%-52s %10s\n' "one 1440x1080 picture after 8 h of the show (s)" "$picture_seconds"
printf '%-52s %10s\n' "30 s as 1440x1080 60 fps H.264 (s)" "$long_seconds"
printf '%-52s %10s\n' "  speed against the show playing (x)" "$speed"
printf '%-52s %10s\n' "peak RSS, 10 s of video (MiB)" "$short_mib"
printf '%-52s %10s\n' "peak RSS, 30 s of video (MiB)" "$long_mib"
printf '%-52s %10s\n' "  growth 10 s -> 30 s (%)" "$growth"
echo "targets: picture <= 2 s, speed >= 3, growth <= 5 %"

printf 'figure capture-picture-1024x768-8h-seconds %s\n' "$picture_seconds"
printf 'figure capture-h264-30s-seconds %s\n' "$long_seconds"
printf 'figure capture-h264-30s-speed-over-real-time %s\n' "$speed"
printf 'figure capture-h264-10s-rss-mib %s\n' "$short_mib"
printf 'figure capture-h264-30s-rss-mib %s\n' "$long_mib"
printf 'figure capture-h264-rss-growth-percent %s\n' "$growth"
