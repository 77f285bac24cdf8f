#!/usr/bin/env bash
# The screen saver's cost and its ways out. Side by side, each on an Xvfb of
# its own at 1920x1080: dazzle-beads-saver on the root window in the
# 1024x768 mode, and dazzle-beads's 1024x768 show in its full-screen window,
# both from the start of the sequence, for BENCH_SECONDS (default 30); their
# CPU and its ratio. Then how long the saver takes to end after SIGTERM,
# SIGINT and SIGHUP, and after xscreensaver-command -deactivate.
# Usage: bash bench/saver/run.sh [build-dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build}
seconds=${BENCH_SECONDS:-30}
saver="$build_dir/app/saver/dazzle-beads-saver"
show="$build_dir/dazzle-beads"
deactivate_bench="$build_dir/bench/saver/bench-saver-deactivate"
for program in "$saver" "$show"; do
  [ -x "$program" ] || { echo "no $program: build $build_dir first" >&2; exit 1; }
done
work=$(mktemp -d /tmp/dazzle-saver-bench-XXXXXX)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

source bench/process_measures.sh  # the script runs from the top of the repository
# CPU time of every thread of process $1 in nanoseconds, finer than clock ticks for a program that uses 1 %.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ total += $1 } END { print total }'; }

# start_server NAME: an Xvfb at 1920x1080; sets NAME_display and NAME_server.
start_server() {
  local display_file="$work/$1-display"
  : > "$display_file"
  Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset > "$display_file" 2>/dev/null &
  pids+=($!)
  printf -v "$1_server" '%s' $!
  wait_for 10 test -s "$display_file" || { echo "Xvfb did not start" >&2; exit 1; }
  printf -v "$1_display" ':%s' "$(head -1 "$display_file")"
}

start_server saver
start_server show
DISPLAY=$saver_display WAYLAND_DISPLAY= setsid "$saver" --root --mode 1024x768 < /dev/null > /dev/null 2> "$work/saver-stderr" &
saver_pid=$!
pids+=("$saver_pid")
DISPLAY=$show_display WAYLAND_DISPLAY= setsid "$show" < /dev/null > /dev/null 2> "$work/show-stderr" &
show_pid=$!
pids+=("$show_pid")
window=$(DISPLAY=$show_display timeout 10 xdotool search --sync --onlyvisible --name "Dazzle Beads" | head -1)
DISPLAY=$show_display xdotool windowfocus --sync "$window" key 4
sleep 1.5  # let both shows settle before measuring

saver_start=$(cpu_ns "$saver_pid"); show_start=$(cpu_ns "$show_pid")
saver_server_start=$(cpu_ns "$saver_server"); show_server_start=$(cpu_ns "$show_server")
start_ns=$(now_ns)
sleep "$seconds"
saver_end=$(cpu_ns "$saver_pid"); show_end=$(cpu_ns "$show_pid")
saver_server_end=$(cpu_ns "$saver_server"); show_server_end=$(cpu_ns "$show_server")
wall_ns=$(( $(now_ns) - start_ns ))
kill -TERM "$saver_pid" "$show_pid"
wait "$saver_pid" "$show_pid" 2>/dev/null || true

percent() { awk -v cpu="$1" -v wall="$wall_ns" 'BEGIN { printf "%.2f", 100 * cpu / wall }'; }
saver_cpu=$(percent $((saver_end - saver_start)))
show_cpu=$(percent $((show_end - show_start)))
saver_xvfb=$(percent $((saver_server_end - saver_server_start)))
show_xvfb=$(percent $((show_server_end - show_server_start)))
ratio=$(awk -v a="$saver_cpu" -v b="$show_cpu" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "inf" }')
printf 'Side by side at 1920x1080 for %s s, 1024x768 mode, %s cores\n' "$seconds" "$(nproc)"
printf '%-40s %8s %8s\n' program "cpu %" "Xvfb %"
printf '%-40s %8s %8s\n' "dazzle-beads-saver --root" "$saver_cpu" "$saver_xvfb"
printf '%-40s %8s %8s\n' "dazzle-beads, its window" "$show_cpu" "$show_xvfb"
printf 'saver / show program CPU: %s (target <= 1.1)\n\n' "$ratio"

# The time from a signal to the saver's end, as its parent sees it. A script's background jobs start with SIGINT
# ignored, which the saver would keep, so it starts with every signal at its default.
printf '%-10s %14s\n' signal "ended after ms"
end_figures=""
for signal in TERM INT HUP; do
  DISPLAY=$saver_display setsid env --default-signal "$saver" --root --mode 1024x768 < /dev/null > /dev/null \
    2>> "$work/saver-stderr" &
  pid=$!
  pids+=("$pid")
  sleep 1  # drawing by now
  sent_ns=$(now_ns)
  kill -"$signal" "$pid"
  wait "$pid" 2>/dev/null || true
  ended_ms=$(awk -v ns=$(( $(now_ns) - sent_ns )) 'BEGIN { printf "%.1f", ns / 1e6 }')
  printf '%-10s %14s\n' "SIG$signal" "$ended_ms"
  end_figures+="figure saver-end-after-sig$(tr '[:upper:]' '[:lower:]' <<< "$signal")-ms $ended_ms"$'\n'
done
echo "target: <= 100 ms"
echo

# xscreensaver's -deactivate, measured by a program on the test harness (built with the tests).
if [ -x "$deactivate_bench" ]; then
  "$deactivate_bench" "$saver"
else
  echo "no $deactivate_bench: the build has no tests, so no -deactivate figure"
fi

printf 'figure saver-root-1024x768-at-1920x1080-cpu-percent %s\n' "$saver_cpu"
printf 'figure saver-show-1024x768-at-1920x1080-cpu-percent %s\n' "$show_cpu"
printf 'figure saver-over-show-cpu-1024x768-at-1920x1080 %s\n' "$ratio"
printf '%s' "$end_figures"
