#!/usr/bin/env bash
# The terminal benchmark: the 1024x768 and the 320x200 show for a while each
# (30 s unless told) in a 200x60 tmux pane, then the output rate, frame rate,
# CPU of the program and of the tmux server, and the pace against the pauses
# the show asked for, each beside its target. The 1024x768 show runs also
# after 250000 and 2000000 unshown steps (about 1 h and 8 h of lights), as
# the picture looks after a night.
# Usage: bench/terminal/run.sh [BUILD-DIR] [SECONDS]
set -euo pipefail
build_dir=${1:-build}
seconds=${2:-30}
program="$(cd "$build_dir" && pwd)/bench/terminal/bench-terminal-show"
[ -x "$program" ] || { echo "bench-terminal-show not built in $build_dir" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

work=$(mktemp -d /tmp/dazzle-bench-terminal.XXXXXX)
socket="dazzle-bench-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
ticks_per_second=$(getconf CLK_TCK)

source "$(dirname "$0")/../process_measures.sh"
pane_shows() { tmux -L "$socket" capture-pane -p -t bench | grep -q "$1"; }
on_alternate_screen() { [ "$(tmux -L "$socket" display -p -t bench '#{alternate_on}')" = 1 ]; }
report_written() { [ -s "$work/report-$1" ]; }

printf '%-12s %10s %8s %8s %8s %8s %8s %10s\n' mode "bytes/s" frames/s dropped/s "prog CPU" "tmux CPU" steps "pace ratio"
for scenario in 4:0: 1:0: 4:250000:-1h 4:2000000:-8h; do
  IFS=: read -r mode prefill_steps suffix <<< "$scenario"
  report="$work/report-$mode$suffix"
  tmux -L "$socket" -f /dev/null new-session -d -s bench -x 200 -y 60 -e COLORTERM=truecolor \
    "exec env -u DISPLAY -u WAYLAND_DISPLAY COLORTERM=truecolor TERM=tmux-256color LANG=C.UTF-8 '$program' '$report' --prefill-steps $prefill_steps"
  server_pid=$(tmux -L "$socket" display -p -t bench '#{pid}')
  program_pid=$(tmux -L "$socket" display -p -t bench '#{pane_pid}')
  wait_for 10 pane_shows "Choose a mode" || { echo "the welcome page never came" >&2; exit 1; }
  tmux -L "$socket" send-keys -t bench "$mode"
  wait_for 10 on_alternate_screen || { echo "the show never started" >&2; exit 1; }
  if [ "$prefill_steps" -gt 0 ]; then
    wait_for 150 test -e "$report.prefilled" || { echo "the prefill never ended" >&2; exit 1; }
  fi

  start_ns=$(now_ns); program_start=$(cpu_ticks "$program_pid"); server_start=$(cpu_ticks "$server_pid")
  sleep "$seconds"
  end_ns=$(now_ns); program_end=$(cpu_ticks "$program_pid"); server_end=$(cpu_ticks "$server_pid")
  tmux -L "$socket" send-keys -t bench q
  wait_for 10 report_written "$mode$suffix" || { echo "no report from the program" >&2; exit 1; }
  tmux -L "$socket" kill-server 2>/dev/null || true

  awk -v mode="$mode" -v suffix="$suffix" -v wall_ns=$((end_ns - start_ns)) -v hz="$ticks_per_second" -v figures="$work/figures" \
      -v program_ticks=$((program_end - program_start)) -v server_ticks=$((server_end - server_start)) '
    { value[$1] = $2 }
    END {
      seconds = value["elapsed_ns"] / 1e9
      wall = wall_ns / 1e9
      size = (value["graphics_width"] == 1024 ? "1024x768" : "320x200") suffix
      pace = value["requested_pause_ms"] > 0 ? (value["elapsed_ns"] / 1e6) / value["requested_pause_ms"] : 0
      printf "%-12s %10.0f %8.1f %8.1f %7.2f%% %7.2f%% %8d %10.4f\n", size, value["bytes"] / seconds,
             value["frames"] / seconds, value["frames_dropped"] / seconds, 100 * program_ticks / hz / wall,
             100 * server_ticks / hz / wall, value["steps"], pace
      # The same figures for bench/run-all.sh, printed after the table.
      prefix = "figure terminal-" size "-"
      printf "%sbytes-per-second %.0f\n%sframes-per-second %.1f\n", prefix, value["bytes"] / seconds,
             prefix, value["frames"] / seconds >> figures
      printf "%sprogram-cpu-percent %.2f\n%stmux-cpu-percent %.2f\n%space-ratio %.4f\n",
             prefix, 100 * program_ticks / hz / wall, prefix, 100 * server_ticks / hz / wall, prefix, pace >> figures
    }' "$report"
done
echo "targets:  bytes/s <= 100000, frames/s <= 30, program CPU <= 3%, tmux CPU <= 10%, pace ratio <= 1.02"
echo "pace ratio: measured time of the show steps over the sum of the pauses they asked for"
cat "$work/figures"
