#!/usr/bin/env bash
# Runs every benchmark one after the other (steps, pace, terminal, window on
# X11 and on Wayland) and
# ends with one table: each figure beside its target, PASS or MISS, and a last
# line naming the misses. Exits non-zero when anything misses.
# Usage: bench/run-all.sh [BUILD-DIR]   (default build; `make bench` passes its own)
set -uo pipefail
build_dir=$(cd "${1:-build}" && pwd) || exit 1
cd "$(dirname "$0")/.."
# The lengths the benchmarks are judged at: pace 20 s a mode, terminal and
# window 30 s a scenario. About ten minutes in all, run one after the other
# because side by side they would share the cores and skew the CPU figures.
pace_seconds=20
terminal_seconds=30
window_seconds=30

work=$(mktemp -d /tmp/dazzle-bench-all.XXXXXX)
trap 'rm -rf "$work"' EXIT
: > "$work/figures"
start_seconds=$(date +%s)

# run_bench PREFIX COMMAND...: shows the bench's own output as it comes and
# keeps its "figure NAME VALUE" lines as PREFIX+NAME VALUE.
run_bench() {
  local prefix=$1; shift
  printf '\n== %s\n' "$*"
  local status=0
  { "$@" 2>&1 | tee "$work/output"; } || status=$?
  [ "$status" = 0 ] || echo "(exit status $status)"
  awk -v prefix="$prefix" '$1 == "figure" { print prefix $2, $3 }' "$work/output" >> "$work/figures"
}

run_bench steps-1e5- "$build_dir/bench/bench-steps" 100000
run_bench steps-1e7- "$build_dir/bench/bench-steps" 10000000
run_bench "" "$build_dir/bench/bench-pace" "$pace_seconds"
run_bench "" bash bench/terminal/run.sh "$build_dir" "$terminal_seconds"
run_bench "" env BENCH_SECONDS="$window_seconds" bash bench/window/run.sh "$build_dir"
run_bench "" env BENCH_SECONDS="$window_seconds" bash bench/window/run_wayland.sh "$build_dir"

# The growth of resident memory from the short to the long steps run.
awk '$1 == "steps-1e5-rss-at-last-step-kib" { short = $2 } $1 == "steps-1e7-rss-at-last-step-kib" { long = $2 }
     END { if (short > 0 && long != "") printf "steps-rss-growth-percent %.2f\n", 100 * (long - short) / short }' \
  "$work/figures" >> "$work/figures"

misses=()
# row LABEL FIGURE-NAME OPERATOR TARGET: one line of the table; OPERATOR is
# <= or >=, or - for a figure shown without a target.
row() {
  local label=$1 name=$2 operator=$3 target=$4 value result
  value=$(awk -v name="$name" '$1 == name { value = $2 } END { print value }' "$work/figures")
  if [ "$operator" = - ]; then
    result=""
    target=-
  elif [ -z "$value" ]; then
    value="none"; result=MISS
  elif awk -v v="$value" -v op="$operator" -v t="$target" \
         'BEGIN { if (v == "inf") v = 1e300; exit !(op == "<=" ? v + 0 <= t + 0 : v + 0 >= t + 0) }'; then
    result=PASS
  else
    result=MISS
  fi
  [ "$operator" = - ] || target="$operator $target"
  [ "$result" = MISS ] && misses+=("$label")
  printf '%-48s %12s %14s  %s\n' "$label" "$value" "$target" "$result"
}

printf '\n== all figures (%d s of benchmarks, %d cores)\n' "$(( $(date +%s) - start_seconds ))" "$(nproc)"
printf '%-48s %12s %14s  %s\n' figure value target result
row "show steps/s, 10^5 steps" steps-1e5-steps-per-second ">=" 1000000
row "show steps/s, 10^7 steps" steps-1e7-steps-per-second ">=" 1000000
row "RSS at the last step, 10^5 steps (KiB)" steps-1e5-rss-at-last-step-kib - -
row "RSS at the last step, 10^7 steps (KiB)" steps-1e7-rss-at-last-step-kib - -
row "RSS growth 10^5 -> 10^7 steps (%)" steps-rss-growth-percent "<=" 1
for mode in 320x200 640x480 800x600 1024x768; do
  row "pace ratio, memory display, $mode" "pace-ratio-$mode" "<=" 1.01
done
for size in 1024x768 320x200; do
  row "terminal $size: bytes/s" "terminal-$size-bytes-per-second" "<=" 100000
  row "terminal $size: frames/s" "terminal-$size-frames-per-second" "<=" 30
  row "terminal $size: program CPU (%)" "terminal-$size-program-cpu-percent" "<=" 3
  row "terminal $size: tmux CPU (%)" "terminal-$size-tmux-cpu-percent" "<=" 10
  row "terminal $size: pace ratio" "terminal-$size-pace-ratio" "<=" 1.02
done
row "window 1024x768 show: program CPU (%)" window-show-1024x768-cpu-percent "<=" 2
row "window 1024x768 show: naive / incremental CPU" window-naive-over-incremental-1024x768 ">=" 10
row "window idle menu: program CPU (%)" window-idle-menu-cpu-percent "<=" 0.2
for size in 1024x768 320x200; do
  row "window $size show: pace ratio" "window-show-$size-pace-ratio" "<=" 1.02
done
row "window 1024x768 show: peak RSS (MiB)" window-show-1024x768-rss-mib "<=" 40
row "window 320x200 show: peak RSS (MiB)" window-show-320x200-rss-mib "<=" 40
row "window idle menu: peak RSS (MiB)" window-idle-menu-rss-mib "<=" 40
# The window on Wayland alone, and the SDL renderer beside the window's own framebuffer on both desktops. This
# machine has no GPU, so sway and any OpenGL run on the CPU: shown without targets, they only tell whether the
# cost is sane.
row "window X11 1024x768 show through a renderer: CPU (%)" window-show-1024x768-renderer-cpu-percent - -
row "wayland 1024x768 show: program CPU (%)" window-wayland-show-1024x768-cpu-percent - -
row "wayland 1024x768 show: sway CPU (%)" window-wayland-show-1024x768-sway-cpu-percent - -
row "wayland 1024x768 show: pace ratio" window-wayland-show-1024x768-pace-ratio - -
row "wayland 1024x768 show: peak RSS (MiB)" window-wayland-show-1024x768-rss-mib - -
row "wayland 1024x768 show on 1920x1080: CPU (%)" window-wayland-show-1024x768-on-1920x1080-cpu-percent - -
row "wayland 1024x768 show on 1920x1080: sway (%)" window-wayland-show-1024x768-on-1920x1080-sway-cpu-percent - -
row "wayland 1024x768 show through a renderer: CPU (%)" window-wayland-show-1024x768-renderer-cpu-percent - -
row "wayland, renderer on 1920x1080: CPU (%)" window-wayland-show-1024x768-renderer-on-1920x1080-cpu-percent - -
row "wayland idle menu: program CPU (%)" window-wayland-idle-menu-cpu-percent - -
row "wayland idle menu: wake-ups per second" window-wayland-idle-menu-wakeups-per-second - -
# The picture fills over hours; these show what a long night costs. The
# targets above are for a fresh show, so these are shown without one.
for age in 1h 8h; do
  row "terminal 1024x768 after $age of lights: bytes/s" "terminal-1024x768-$age-bytes-per-second" - -
  row "terminal 1024x768 after $age: program CPU (%)" "terminal-1024x768-$age-program-cpu-percent" - -
  row "terminal 1024x768 after $age: tmux CPU (%)" "terminal-1024x768-$age-tmux-cpu-percent" - -
  row "window 1024x768 after $age of lights: program CPU (%)" "window-show-1024x768-$age-cpu-percent" - -
  row "window 1024x768 after $age: Xvfb CPU (%)" "window-show-1024x768-$age-xvfb-cpu-percent" - -
done

if [ "${#misses[@]}" = 0 ]; then
  echo "misses: none"
else
  printf 'misses (%d): ' "${#misses[@]}"
  (IFS=';'; echo "${misses[*]}" | sed 's/;/; /g')
  exit 1
fi
