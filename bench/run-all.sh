#!/usr/bin/env bash
# Runs every benchmark one after the other (steps, pace, terminal, window on
# X11 and on Wayland, saver under X11 and on Wayland, browser, capture) and
# ends with one table: each figure beside its target, PASS or MISS, and a last
# line naming the misses. Exits non-zero when anything misses.
# Usage: bench/run-all.sh [BUILD-DIR]   (default build; `make bench` passes its own)
set -uo pipefail
build_dir=$(cd "${1:-build}" && pwd) || exit 1
cd "$(dirname "$0")/.."
# The lengths the benchmarks are judged at: pace 20 s a mode, terminal and
# saver 30 s and window 25 s a scenario, browser and wake-ups 20 s. About
# twenty minutes in all, run one after the other because side by side they would share the
# cores and skew the CPU figures.
pace_seconds=20
terminal_seconds=30
window_seconds=25
browser_seconds=20
wake_up_seconds=20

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
run_bench "" env BENCH_SECONDS="$window_seconds" bash bench/saver/run.sh "$build_dir"
run_bench "" env BENCH_SECONDS="$window_seconds" bash bench/idle_saver/run.sh "$build_dir"
run_bench "" bash bench/browser/run.sh "$build_dir" "$browser_seconds"
run_bench "" bash bench/capture/run.sh "$build_dir"
# The wake-ups side by side with the build before the frame clock (9368c1c), when this clone holds it.
earlier_program=$(bash bench/build_earlier.sh "$build_dir" 9368c1c) || earlier_program=""
if [ -n "$earlier_program" ]; then
  run_bench "" bash bench/wake_ups.sh "$build_dir" "$earlier_program" "$wake_up_seconds"
fi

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
  printf '%-58s %12s %14s  %s\n' "$label" "$value" "$target" "$result"
}

printf '\n== all figures (%d s of benchmarks, %d cores)\n' "$(( $(date +%s) - start_seconds ))" "$(nproc)"
printf '%-58s %12s %14s  %s\n' figure value target result
row "show steps/s, 10^5 steps" steps-1e5-steps-per-second ">=" 1000000
row "show steps/s, 10^7 steps" steps-1e7-steps-per-second ">=" 1000000
row "RSS at the last step, 10^5 steps (KiB)" steps-1e5-rss-at-last-step-kib - -
row "RSS at the last step, 10^7 steps (KiB)" steps-1e7-rss-at-last-step-kib - -
row "RSS growth 10^5 -> 10^7 steps (%)" steps-rss-growth-percent "<=" 1
for mode in 320x200 640x480 800x600 1024x768; do
  row "pace ratio, memory display, $mode" "pace-ratio-$mode" "<=" 1.01
done
for size in 1024x768 320x200 1024x768-256; do
  label="terminal $size"
  [ "$size" = 1024x768-256 ] && label="terminal 1024x768, 256 colours"
  row "$label: bytes/s" "terminal-$size-bytes-per-second" "<=" 30000
  row "$label: frames/s" "terminal-$size-frames-per-second" "<=" 30
  row "$label: program CPU (%)" "terminal-$size-program-cpu-percent" "<=" 3
  row "$label: tmux CPU (%)" "terminal-$size-tmux-cpu-percent" "<=" 10
  row "$label: pace ratio" "terminal-$size-pace-ratio" "<=" 1.02
done
# The start-up queries: what they add before the welcome page, against a start that asks nothing, in one run.
row "terminal start-up, never answering: welcome page (ms)" terminal-start-silent-ms "<=" 150
row "terminal start-up: queries add, never answering (ms)" terminal-start-silent-added-ms "<=" 100
row "terminal start-up: queries add, answering (ms)" terminal-start-answering-added-ms "<=" 10
row "terminal start-up, answering: welcome page (ms)" terminal-start-answering-ms - -
# The terminal's picture against the upper half blocks alone, measured side by side in the same run.
row "terminal 1024x768 after 8h: bytes/s" terminal-1024x768-8h-bytes-per-second "<=" 300000
row "terminal 1024x768, 256 colours, after 8h: bytes/s" terminal-1024x768-256-8h-bytes-per-second "<=" 190000
# Fresh, both CPU figures are too small to compare; after 8 h tmux must not work harder than before.
for size in 1024x768 1024x768-8h 1024x768-256 1024x768-256-8h; do
  tmux_target=-
  case $size in *-8h) tmux_target=1 ;; esac
  row "terminal $size: bytes / upper half blocks" "terminal-$size-bytes-over-upper-half-blocks" - -
  row "terminal $size: tmux CPU / upper half blocks" "terminal-$size-tmux-cpu-over-upper-half-blocks" \
    "$([ "$tmux_target" = - ] && echo - || echo "<=")" "$tmux_target"
  row "terminal $size: program CPU / upper half blocks" "terminal-$size-program-cpu-over-upper-half-blocks" - -
done
row "window 1024x768 show: program CPU (%)" window-show-1024x768-cpu-percent "<=" 2
row "window 1024x768 show: naive / incremental CPU" window-naive-over-incremental-1024x768 ">=" 10
row "window idle menu: program CPU (%)" window-idle-menu-cpu-percent "<=" 0.2
for size in 1024x768 320x200; do
  row "window $size show: pace ratio" "window-show-$size-pace-ratio" "<=" 1.02
done
# Drawing into the X window against pushing the surface, measured side by side, fresh and after a long night.
row "window 1024x768 fresh: direct / surface CPU" window-direct-over-surface-fresh-cpu "<=" 1.05
row "window 1024x768 fresh: direct / surface Xvfb CPU" window-direct-over-surface-fresh-xvfb-cpu "<=" 1.05
row "window 1024x768 after 1 h: direct / surface CPU" window-direct-over-surface-1h-cpu "<=" 0.6
row "window 1024x768 after 1 h: direct / surface Xvfb" window-direct-over-surface-1h-xvfb-cpu "<=" 0.3
row "window 1024x768 after 8 h: direct / surface CPU" window-direct-over-surface-8h-cpu "<=" 0.6
row "window 1024x768 after 8 h: direct / surface Xvfb" window-direct-over-surface-8h-xvfb-cpu "<=" 0.35
for age in 1h 8h; do
  row "window 1024x768 after $age: pace ratio" "window-show-1024x768-$age-pace-ratio" "<=" 1.02
  row "window 1024x768 after $age: peak RSS (MiB)" "window-show-1024x768-$age-rss-mib" "<=" 40
done
row "window 1024x768 show: peak RSS (MiB)" window-show-1024x768-rss-mib "<=" 40
row "window 320x200 show: peak RSS (MiB)" window-show-320x200-rss-mib "<=" 40
row "window idle menu: peak RSS (MiB)" window-idle-menu-rss-mib "<=" 40
# The same show scaled by 1.25 and 1.41 into larger screens' 4:3 rectangle, shown beside the figures above.
for screen in 1280x1024 1920x1080; do
  row "window 1024x768 show on $screen: program CPU (%)" "window-show-1024x768-on-$screen-cpu-percent" - -
  row "window 1024x768 show on $screen: Xvfb CPU (%)" "window-show-1024x768-on-$screen-xvfb-cpu-percent" - -
done
row "window idle menu on 1920x1080: program CPU (%)" window-idle-menu-on-1920x1080-cpu-percent - -
row "saver 1024x768 on a 1920x1080 root: CPU (%)" saver-root-1024x768-at-1920x1080-cpu-percent - -
row "window show 1024x768 at 1920x1080: CPU (%)" saver-show-1024x768-at-1920x1080-cpu-percent - -
row "saver / window show CPU at 1920x1080" saver-over-show-cpu-1024x768-at-1920x1080 "<=" 1.1
for signal in sigterm sigint sighup; do
  row "saver ended after $signal (ms)" "saver-end-after-$signal-ms" "<=" 100
done
row "saver gone after -deactivate (ms)" saver-gone-after-deactivate-ms "<=" 1000
row "wayland saver 1024x768 on 1024x768: CPU (%)" idle-saver-cpu-percent - -
row "wayland window show 1024x768 on 1024x768: CPU (%)" idle-saver-window-show-cpu-percent - -
row "wayland saver / window show CPU" idle-saver-over-window-show-cpu "<=" 1.1
row "wayland saver: start to lights on 2 outputs (ms)" idle-saver-start-to-lights-ms "<=" 300
row "wayland saver ended after a key (ms)" idle-saver-end-after-key-ms "<=" 100
row "wayland saver ended after a pointer movement (ms)" idle-saver-end-after-pointer-ms "<=" 100
row "wayland saver ended after SIGTERM (ms)" idle-saver-end-after-sigterm-ms "<=" 100
row "wayland saver, output shown: wake-ups/s" idle-saver-shown-wakeups-per-second - -
row "wayland saver, output showing nothing: wake-ups/s" idle-saver-unseen-wakeups-per-second "<=" 1
row "browser wasm + js gzipped (KiB)" browser-wasm-js-gzip-kib "<=" 60
row "browser first picture after navigation (ms)" browser-first-picture-ms "<=" 150
row "browser 1024x768 show: pace ratio" browser-show-1024x768-pace-ratio "<=" 1.02
row "browser 1024x768 show: renderer CPU (%)" browser-show-1024x768-renderer-cpu-percent - -
row "browser 1024x768 show: GPU process CPU (%)" browser-show-1024x768-gpu-cpu-percent - -
row "browser bare animated canvas: renderer CPU (%)" browser-bare-canvas-renderer-cpu-percent - -
row "browser show / bare canvas: renderer CPU" browser-show-over-bare-renderer-cpu "<=" 1.3
row "browser idle welcome / bare canvas: renderer CPU" browser-idle-over-bare-renderer-cpu "<=" 0.2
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
# The picture fills over hours; these show what a long night costs, beside
# the surface pushes' figures (their ratios have targets above).
for age in 1h 8h; do
  [ "$age" = 1h ] && row "terminal 1024x768 after $age of lights: bytes/s" "terminal-1024x768-$age-bytes-per-second" - -
  row "terminal 1024x768 after $age: program CPU (%)" "terminal-1024x768-$age-program-cpu-percent" - -
  row "terminal 1024x768 after $age: tmux CPU (%)" "terminal-1024x768-$age-tmux-cpu-percent" - -
  row "window 1024x768 after $age of lights: program CPU (%)" "window-show-1024x768-$age-cpu-percent" - -
  row "window 1024x768 after $age: Xvfb CPU (%)" "window-show-1024x768-$age-xvfb-cpu-percent" - -
  row "window 1024x768 after $age: X requests/s" "window-show-1024x768-$age-requests-per-second" - -
  row "window 1024x768 after $age: Mpixels sent/s" "window-show-1024x768-$age-mega-pixels-per-second" - -
  row "  surface pushes after $age: program CPU (%)" "window-show-1024x768-$age-surface-cpu-percent" - -
  row "  surface pushes after $age: Xvfb CPU (%)" "window-show-1024x768-$age-surface-xvfb-cpu-percent" - -
  row "  surface pushes after $age: Mpixels sent/s" "window-show-1024x768-$age-surface-mega-pixels-per-second" - -
done
# How often each display wakes the program, and its CPU, beside the build before the frame clock over the same
# seconds (bench/wake_ups.sh).
for display in x11 terminal wayland; do
  name="wake-ups-$display-show-1024x768"
  row "$display 1024x768 show: wake-ups/s" "$name-per-second" "<=" 65
  row "$display 1024x768 show: wake-ups/s before" "$name-before-per-second" - -
  row "$display welcome page: wake-ups/s" "wake-ups-$display-welcome-page-per-second" "<=" 6
  row "$display welcome page: wake-ups/s before" "wake-ups-$display-welcome-page-before-per-second" - -
done
row "x11 1024x768 show on 1920x1080: program CPU / before" wake-ups-x11-show-1024x768-program-cpu-percent-over-before "<=" 0.4
row "x11 1024x768 show on 1920x1080: Xvfb CPU / before" wake-ups-x11-show-1024x768-server-cpu-percent-over-before "<=" 0.7
row "terminal 1024x768 show: program CPU / before" wake-ups-terminal-show-1024x768-program-cpu-percent-over-before "<=" 0.5
row "terminal 1024x768 show: bytes/s / before" wake-ups-terminal-show-1024x768-bytes-per-second-over-before "<=" 1
row "wayland 1024x768 show, outputs off: wake-ups/s" wake-ups-wayland-show-1024x768-outputs-off-per-second "<=" 2
row "wayland 1024x768 show, window hidden: wake-ups/s" wake-ups-wayland-show-1024x768-hidden-per-second "<=" 2
row "wayland 1024x768 show: program CPU / before" wake-ups-wayland-show-1024x768-program-cpu-percent-over-before - -

row "capture: 1440x1080 picture after 8 h (s)" capture-picture-1024x768-8h-seconds "<=" 2
row "capture: 30 s of 1440x1080 60 fps H.264, speed (x)" capture-h264-30s-speed-over-real-time ">=" 3
row "capture: peak RSS, 10 s of video (MiB)" capture-h264-10s-rss-mib - -
row "capture: peak RSS, 30 s of video (MiB)" capture-h264-30s-rss-mib - -
row "capture: RSS growth 10 s -> 30 s of video (%)" capture-h264-rss-growth-percent "<=" 5

if [ "${#misses[@]}" = 0 ]; then
  echo "misses: none"
else
  printf 'misses (%d): ' "${#misses[@]}"
  (IFS=';'; echo "${misses[*]}" | sed 's/;/; /g')
  exit 1
fi
