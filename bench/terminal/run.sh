#!/usr/bin/env bash
# The terminal benchmark: the show in a 200x60 tmux pane for a while each
# (30 s unless told): the 1024x768 and the 320x200 show, the 1024x768 show
# after 250000 and 2000000 unshown steps (about 1 h and 8 h of lights, as the
# picture looks after a night), and the fresh and 8 h 1024x768 show with
# only 256 colours known. Each runs twice at the same time, in two tmux
# servers: with the display's own picture encoding and with the upper half
# blocks earlier versions wrote, so the two are measured side by side under
# the same load. Prints the output rate, frame rate, CPU of the program and
# of the tmux server, and the pace against the pauses the show asked for,
# leaving out the first second of each show (its first frame is the whole
# picture, which a long show pays once). First, bench-terminal-start times
# the start-up to the welcome page on pseudo-terminals that never answer the
# program's queries, answer them, or are asked nothing.
# Usage: bench/terminal/run.sh [BUILD-DIR] [SECONDS]
set -euo pipefail
build_dir=${1:-build}
seconds=${2:-30}
program="$(cd "$build_dir" && pwd)/bench/terminal/bench-terminal-show"
[ -x "$program" ] || { echo "bench-terminal-show not built in $build_dir" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

echo "== start-up to the welcome page"
"$(cd "$build_dir" && pwd)/bench/terminal/bench-terminal-start" "$(cd "$build_dir" && pwd)/dazzle-beads" 15
echo

work=$(mktemp -d /tmp/dazzle-bench-terminal.XXXXXX)
encodings=(fewest-bytes upper-half-blocks)
socket() { echo "dazzle-bench-$$-$1"; }
cleanup() {
  for encoding in "${encodings[@]}"; do tmux -L "$(socket "$encoding")" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
ticks_per_second=$(getconf CLK_TCK)

source "$(dirname "$0")/../process_measures.sh"
on_tmux() { local encoding=$1; shift; tmux -L "$(socket "$encoding")" "$@"; }
pane_shows() { on_tmux "$1" capture-pane -p -t bench | grep -q "$2"; }
on_alternate_screen() { [ "$(on_tmux "$1" display -p -t bench '#{alternate_on}')" = 1 ]; }

# NAME MODE-KEY PREFILL-STEPS COLOURS: the figures are named terminal-NAME-...
scenarios=(
  "1024x768 4 0 truecolour"
  "320x200 1 0 truecolour"
  "1024x768-1h 4 250000 truecolour"
  "1024x768-8h 4 2000000 truecolour"
  "1024x768-256 4 0 256"
  "1024x768-256-8h 4 2000000 256"
)

printf '%-16s %-18s %10s %8s %9s %8s %8s %6s %10s\n' scenario encoding "bytes/s" frames/s dropped/s "prog CPU" \
  "tmux CPU" steps "pace ratio"
for scenario in "${scenarios[@]}"; do
  read -r name mode prefill_steps colours <<< "$scenario"
  if [ "$colours" = truecolour ]; then
    colour_environment="COLORTERM=truecolor"
  else
    colour_environment="-u COLORTERM"
  fi
  declare -A server_pid program_pid program_start server_start program_end server_end
  for encoding in "${encodings[@]}"; do
    report="$work/report-$name-$encoding"
    on_tmux "$encoding" -f /dev/null new-session -d -s bench -x 200 -y 60 \
      "exec env -u DISPLAY -u WAYLAND_DISPLAY $colour_environment TERM=tmux-256color LANG=C.UTF-8 '$program' '$report' --prefill-steps $prefill_steps --encoding $encoding"
    server_pid[$encoding]=$(on_tmux "$encoding" display -p -t bench '#{pid}')
    program_pid[$encoding]=$(on_tmux "$encoding" display -p -t bench '#{pane_pid}')
  done
  for encoding in "${encodings[@]}"; do
    wait_for 10 pane_shows "$encoding" "Choose a mode" || { echo "the welcome page never came" >&2; exit 1; }
    on_tmux "$encoding" send-keys -t bench "$mode"
  done
  for encoding in "${encodings[@]}"; do
    wait_for 10 on_alternate_screen "$encoding" || { echo "the show never started" >&2; exit 1; }
    if [ "$prefill_steps" -gt 0 ]; then
      wait_for 150 test -e "$work/report-$name-$encoding.prefilled" || { echo "the prefill never ended" >&2; exit 1; }
    fi
  done

  sleep 1  # as the program does, leave out the first second: the first frame holds the whole picture
  start_ns=$(now_ns)
  for encoding in "${encodings[@]}"; do
    program_start[$encoding]=$(cpu_ticks "${program_pid[$encoding]}")
    server_start[$encoding]=$(cpu_ticks "${server_pid[$encoding]}")
  done
  sleep "$seconds"
  end_ns=$(now_ns)
  for encoding in "${encodings[@]}"; do
    program_end[$encoding]=$(cpu_ticks "${program_pid[$encoding]}")
    server_end[$encoding]=$(cpu_ticks "${server_pid[$encoding]}")
    on_tmux "$encoding" send-keys -t bench q
  done
  for encoding in "${encodings[@]}"; do
    report="$work/report-$name-$encoding"
    wait_for 10 test -s "$report" || { echo "no report from the program" >&2; exit 1; }
    on_tmux "$encoding" kill-server 2>/dev/null || true
    # The display's own encoding gives the plain figure names; the earlier one adds its name.
    figure_infix=$([ "$encoding" = fewest-bytes ] && echo "" || echo "$encoding-")
    awk -v name="$name" -v encoding="$encoding" -v infix="$figure_infix" -v wall_ns=$((end_ns - start_ns)) \
        -v hz="$ticks_per_second" -v figures="$work/figures" \
        -v program_ticks=$((program_end[$encoding] - program_start[$encoding])) \
        -v server_ticks=$((server_end[$encoding] - server_start[$encoding])) '
      { value[$1] = $2 }
      END {
        seconds = value["elapsed_ns"] / 1e9
        wall = wall_ns / 1e9
        pace = value["requested_pause_ms"] > 0 ? (value["elapsed_ns"] / 1e6) / value["requested_pause_ms"] : 0
        bytes = value["bytes"] / seconds
        program_cpu = 100 * program_ticks / hz / wall
        server_cpu = 100 * server_ticks / hz / wall
        printf "%-16s %-18s %10.0f %8.1f %9.1f %7.2f%% %7.2f%% %6d %10.4f\n", name, encoding, bytes,
               value["frames"] / seconds, value["frames_dropped"] / seconds, program_cpu, server_cpu, value["steps"], pace
        # The same figures for bench/run-all.sh, printed after the tables.
        prefix = "figure terminal-" name "-" infix
        printf "%sbytes-per-second %.0f\n%sframes-per-second %.1f\n", prefix, bytes, prefix,
               value["frames"] / seconds >> figures
        printf "%sprogram-cpu-percent %.2f\n%stmux-cpu-percent %.2f\n%space-ratio %.4f\n",
               prefix, program_cpu, prefix, server_cpu, prefix, pace >> figures
      }' "$report"
  done
  unset server_pid program_pid program_start server_start program_end server_end
done
echo "targets: bytes/s <= 30000 fresh, <= 300000 after 8 h (<= 190000 with 256 colours); frames/s <= 30;"
echo "         program CPU <= 3%, tmux CPU <= 10% (after 8 h no higher than with upper half blocks); pace ratio <= 1.02"
echo "pace ratio: measured time of the show steps over the sum of the pauses they asked for"

# Side by side: the display's encoding over the earlier one, in the same run.
echo
printf '%-16s %12s %12s %7s %9s %9s %7s %9s %9s %7s\n' scenario "bytes/s" "(earlier)" ratio "tmux CPU" "(earlier)" ratio \
  "prog CPU" "(earlier)" ratio
awk -v ratios_file="$work/ratios" '
  { sub(/^figure terminal-/, ""); value[$1] = $2 }
  END {
    split("1024x768 320x200 1024x768-1h 1024x768-8h 1024x768-256 1024x768-256-8h", names, " ")
    split("bytes-per-second tmux-cpu-percent program-cpu-percent", kinds, " ")
    for (n = 1; n in names; ++n) {
      line = sprintf("%-16s", names[n])
      for (k = 1; k in kinds; ++k) {
        own = value[names[n] "-" kinds[k]]; earlier = value[names[n] "-upper-half-blocks-" kinds[k]]
        ratio = earlier > 0 ? own / earlier : 0
        width = k == 1 ? 12 : 9
        line = line sprintf(" %*s %*s %7.3f", width, own, width, earlier, ratio)
        ratio_name = k == 1 ? "bytes" : (k == 2 ? "tmux-cpu" : "program-cpu")
        printf "figure terminal-%s-%s-over-upper-half-blocks %.3f\n", names[n], ratio_name, ratio > ratios_file
      }
      print line
    }
  }' "$work/figures"
echo
cat "$work/figures" "$work/ratios"
