#!/usr/bin/env bash
# The window display's cost under Xvfb at 1024x768: the 1024x768 show, the
# 320x200 show and the idle menu, each for BENCH_SECONDS (default 30), the
# shows also with the naive whole-picture presenter for comparison, the
# 1024x768 show also through an SDL renderer instead of the window surface, and the
# 1024x768 show after 250000 and 2000000 unshown steps (about 1 h and 8 h of
# lights: the picture fills, as it does overnight).
# Usage: bash bench/window/run.sh [build-dir]   (default build-window)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build-window}
seconds=${BENCH_SECONDS:-30}
program="$build_dir/bench/window/bench-window-show"
[ -x "$program" ] || { echo "no $program: build $build_dir first" >&2; exit 1; }
work=$(mktemp -d /tmp/dazzle-window-bench-XXXXXX)
ticks_per_second=$(getconf CLK_TCK)
page_kib=$(( $(getconf PAGESIZE) / 1024 ))
server_pid=""
program_pid=""

cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source bench/process_measures.sh  # the script runs from the top of the repository
counts_field() { grep '^counts' "$work/stderr" | sed -n "$1p" | tr ' ' '\n' | awk -F= -v key="$2" '$1 == key {print $2}'; }

# Runs one scenario; prints: program_cpu_percent server_cpu_percent presents_per_second step_ms pause_ms rss_mib
run_scenario() {
  local key=$1 presenter_option=$2 prefill_steps=${3:-0}
  local display_file="$work/display"
  : > "$display_file"
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$display_file" 2>/dev/null &
  server_pid=$!
  for _ in $(seq 200); do [ -s "$display_file" ] && break; sleep 0.02; done
  local display=":$(head -1 "$display_file")"
  : > "$work/stderr"
  DISPLAY=$display WAYLAND_DISPLAY= setsid "$program" $presenter_option --prefill-steps "$prefill_steps" < /dev/null > /dev/null 2> "$work/stderr" &
  program_pid=$!
  local window
  window=$(DISPLAY=$display timeout 10 xdotool search --sync --onlyvisible --name "Dazzle Beads" | head -1)
  DISPLAY=$display xdotool windowfocus --sync "$window"
  [ -n "$key" ] && DISPLAY=$display xdotool key "$key"
  if [ "$prefill_steps" -gt 0 ]; then
    for _ in $(seq 3000); do grep -q '^prefilled' "$work/stderr" && break; sleep 0.05; done
    grep -q '^prefilled' "$work/stderr" || { echo "the prefill never ended" >&2; exit 1; }
  fi
  sleep 1.5  # let the show settle before measuring
  kill -USR1 "$program_pid"
  local program_start server_start
  program_start=$(cpu_ticks "$program_pid")
  server_start=$(cpu_ticks "$server_pid")
  sleep "$seconds"
  local program_end server_end rss_kib
  program_end=$(cpu_ticks "$program_pid")
  server_end=$(cpu_ticks "$server_pid")
  rss_kib=$(status_kib "$program_pid" VmHWM)
  kill -USR1 "$program_pid"
  for _ in $(seq 100); do [ "$(grep -c '^counts' "$work/stderr")" -ge 2 ] && break; sleep 0.02; done
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  kill -TERM "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  local elapsed_ns steps pauses requested_ns
  elapsed_ns=$(( $(counts_field 2 now_ns) - $(counts_field 1 now_ns) ))
  steps=$(( $(counts_field 2 steps) - $(counts_field 1 steps) ))
  pauses=$(( $(counts_field 2 pauses) - $(counts_field 1 pauses) ))
  requested_ns=$(( $(counts_field 2 requested_pause_ns) - $(counts_field 1 requested_pause_ns) ))
  awk -v p=$((program_end - program_start)) -v s=$((server_end - server_start)) -v hz="$ticks_per_second" \
      -v t="$seconds" -v e="$elapsed_ns" -v st="$steps" -v pa="$pauses" -v r="$requested_ns" -v rss="$rss_kib" \
      'BEGIN {
         step = st > 0 ? e / st / 1e6 : 0; pause = st > 0 ? r / st / 1e6 : 0;
         printf "%.2f %.2f %.1f %.3f %.3f %.1f\n", 100 * p / hz / t, 100 * s / hz / t, pa * 1e9 / e, step, pause, rss / 1024
       }'
}

printf 'Window display under Xvfb 1024x768, %s s each, %s cores\n\n' "$seconds" "$(nproc)"
printf '%-22s %9s %9s %10s %9s %9s %7s %8s\n' scenario "cpu %" "Xvfb %" presents/s "step ms" "pause ms" pace "rss MiB"
declare -A program_cpu
figure_lines=""  # the same figures for bench/run-all.sh, printed after the table
for scenario in "show-1024x768:4::" "show-1024x768-naive:4:--naive:" "show-1024x768-renderer:4:--renderer:" \
                "show-320x200:1::" "show-320x200-naive:1:--naive:" \
                "idle-menu:::" "show-1024x768-1h:4::250000" "show-1024x768-8h:4::2000000"; do
  IFS=: read -r name key option prefill_steps <<< "$scenario"
  read -r cpu server presents step pause rss < <(run_scenario "$key" "$option" "${prefill_steps:-0}")
  program_cpu[$name]=$cpu
  pace=$(awk -v a="$step" -v b="$pause" 'BEGIN { if (b > 0) printf "%.4f", a / b; else print "-" }')
  # The menu makes no pauses: it only waits for a key, waking for the cursor's blink.
  if [ "$name" = idle-menu ]; then presents=-; step=-; pause=-; pace=-; fi
  printf '%-22s %9s %9s %10s %9s %9s %7s %8s\n' "$name" "$cpu" "$server" "$presents" "$step" "$pause" "$pace" "$rss"
  figure_lines+="figure window-$name-cpu-percent $cpu"$'\n'"figure window-$name-xvfb-cpu-percent $server"$'\n'
  figure_lines+="figure window-$name-rss-mib $rss"$'\n'
  if [ "$pace" != - ]; then figure_lines+="figure window-$name-pace-ratio $pace"$'\n'; fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.1f", b / a; else print "inf" }'; }
printf '\nnaive / incremental program CPU: 1024x768 %sx, 320x200 %sx\n' \
  "$(ratio "${program_cpu[show-1024x768]}" "${program_cpu[show-1024x768-naive]}")" \
  "$(ratio "${program_cpu[show-320x200]}" "${program_cpu[show-320x200-naive]}")"
printf 'targets: 1024x768 show <= 2%% CPU, >= 10x below naive, idle menu <= 0.2%% CPU, pace <= 1.02, RSS <= 40 MiB\n'
printf '%s' "$figure_lines"
printf 'figure window-naive-over-incremental-1024x768 %s\nfigure window-naive-over-incremental-320x200 %s\n' \
  "$(ratio "${program_cpu[show-1024x768]}" "${program_cpu[show-1024x768-naive]}")" \
  "$(ratio "${program_cpu[show-320x200]}" "${program_cpu[show-320x200-naive]}")"
