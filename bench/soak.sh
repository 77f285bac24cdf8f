#!/usr/bin/env bash
# Soak runs: 10^7 show steps on the memory display, then the real-time
# 1024x768 show for a long while in a tmux pane and in a window under Xvfb,
# sampling the program's resident memory and CPU, each with a verdict.
# Usage: bench/soak.sh [BUILD-DIR]   (default build)
#   SOAK_SECONDS  length of each real-time run (default 600)
#   SOAK_SERIAL=1 runs the tmux and the Xvfb show one after the other
#                 instead of side by side (they use separate servers)
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd) || exit 1
cd "$(dirname "$0")/.."
soak_seconds=${SOAK_SECONDS:-600}
# Samples every 30 s and judges memory from the first sample after a minute,
# both scaled down for short trial runs so a verdict still has samples.
interval_seconds=$(( soak_seconds / 10 < 30 ? soak_seconds / 10 : 30 ))
warm_up_seconds=$(( soak_seconds / 5 < 60 ? soak_seconds / 5 : 60 ))
[ "$interval_seconds" -ge 1 ] || { echo "SOAK_SECONDS must be at least 10" >&2; exit 2; }
ticks_per_second=$(getconf CLK_TCK)
# CPU is steady when every interval after the warm-up lies within this many
# percentage points of those intervals' median: 0.3, widened for short trial
# intervals to two clock ticks, the step the kernel counts CPU time in.
cpu_band_points=$(awk -v hz="$ticks_per_second" -v s="$interval_seconds" \
  'BEGIN { tick_step = 100 * 2 / (hz * s); printf "%.2f", (tick_step > 0.3 ? tick_step : 0.3) }')
rss_band_percent=1

program="$build_dir/dazzle-beads"
memory_soak="$build_dir/bench/bench-soak-memory"
for needed in "$program" "$memory_soak"; do
  [ -x "$needed" ] || { echo "no $needed: build $build_dir first" >&2; exit 1; }
done
for tool in tmux Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/dazzle-soak.XXXXXX)
tmux_socket="dazzle-soak-$$"
# The window run may be in a background subshell, so its processes are
# noted in files for the cleanup to find.
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  [ -s "$work/window-program.pid" ] && kill -KILL "$(cat "$work/window-program.pid")" 2>/dev/null || true
  [ -s "$work/xvfb.pid" ] && kill -TERM "$(cat "$work/xvfb.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source bench/process_measures.sh  # the script runs from the top of the repository
rss_kib() { status_kib "$1" VmRSS; }

# sample_run PROGRAM-PID SERVER-PID OUT-FILE: every interval until the run's
# length, one line "seconds rss_kib program_cpu_percent server_cpu_percent"
# (CPU over the interval just ended; the first line has none).
sample_run() {
  local program_pid=$1 server_pid=$2 out=$3
  local start_ns last_ns last_program last_server sample now program server rss
  start_ns=$(now_ns); last_ns=$start_ns
  last_program=$(cpu_ticks "$program_pid"); last_server=$(cpu_ticks "$server_pid")
  echo "0 $(rss_kib "$program_pid") - -" > "$out"
  for (( sample = 1; sample * interval_seconds <= soak_seconds; sample++ )); do
    # Sleep to an absolute deadline so the samples do not drift.
    now=$(now_ns)
    sleep "$(awk -v d=$(( start_ns + sample * interval_seconds * 1000000000 - now )) 'BEGIN { printf "%.3f", (d > 0 ? d / 1e9 : 0) }')"
    [ -d "/proc/$program_pid" ] || { echo "the program ended during the soak" >&2; return 1; }
    now=$(now_ns); program=$(cpu_ticks "$program_pid"); server=$(cpu_ticks "$server_pid"); rss=$(rss_kib "$program_pid")
    awk -v t=$(( (now - start_ns) / 1000000000 )) -v rss="$rss" -v hz="$ticks_per_second" \
        -v wall=$(( now - last_ns )) -v p=$(( program - last_program )) -v s=$(( server - last_server )) \
        'BEGIN { printf "%d %d %.2f %.2f\n", t, rss, 100 * p / hz / (wall / 1e9), 100 * s / hz / (wall / 1e9) }' >> "$out"
    last_ns=$now; last_program=$program; last_server=$server
  done
}

# report_run TITLE SERVER-NAME SAMPLES-FILE EXIT-NOTE: the table and the verdict;
# returns non-zero when memory is not flat or CPU not steady.
report_run() {
  local title=$1 server_name=$2 samples=$3 exit_note=$4
  printf '\n%s\n' "$title"
  awk -v server="$server_name" -v warm_up="$warm_up_seconds" -v band="$cpu_band_points" \
      -v rss_band="$rss_band_percent" -v exit_note="$exit_note" -v name="$5" '
    BEGIN { printf "%8s %10s %10s %10s\n", "time s", "RSS KiB", "CPU %", server " CPU %" }
    {
      printf "%8d %10d %10s %10s\n", $1, $2, $3, $4
      if (NR == 2) interval = $1
      if ($1 >= warm_up && first_rss == "") first_rss = $2
      last_rss = $2
      # An interval counts for the CPU verdict when it began after the warm-up.
      if ($3 != "-" && $1 - interval >= warm_up) cpu[++intervals] = $3 + 0
    }
    END {
      growth = 100 * (last_rss - first_rss) / first_rss
      flat = growth <= rss_band && growth >= -rss_band
      n = intervals
      for (i = 1; i <= n; i++) {  # insertion sort: mawk has no asort
        value = cpu[i]
        for (j = i - 1; j >= 1 && sorted[j] > value; j--) sorted[j + 1] = sorted[j]
        sorted[j + 1] = value
      }
      median = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
      low = sorted[1]; high = sorted[n]
      steady = n > 0 && high - median <= band && median - low <= band
      printf "RSS from %d s to the end: %d -> %d KiB, %+.2f%% (flat within %s%%): %s\n",
             warm_up, first_rss, last_rss, growth, rss_band, flat ? "FLAT" : "GROWING"
      printf "CPU of the %d intervals after %d s: %.2f..%.2f%%, median %.2f%% (steady within +-%s points of the median): %s\n",
             n, warm_up, low, high, median, band, steady ? "STEADY" : "UNSTEADY"
      # Whether the CPU drifts: the first third of those intervals against the last.
      third = int(n / 3)
      for (i = 1; i <= third; i++) { early += cpu[i]; late += cpu[n - third + i] }
      if (third > 0) printf "CPU trend: mean of the first %d of those intervals %.2f%%, of the last %d %.2f%%\n",
                            third, early / third, third, late / third
      printf "%s\n", exit_note
      printf "figure soak-%s-rss-growth-percent %.2f\n", name, growth
      printf "figure soak-%s-cpu-median-percent %.2f\n", name, median
      printf "figure soak-%s-cpu-spread-points %.2f\n", name, high - low
      exit !(flat && steady)
    }' "$samples"
}

# The show in a 200x60 tmux pane: samples into $work/terminal.samples, the
# program's end into $work/terminal.exit.
soak_in_tmux() {
  local tmux=(tmux -L "$tmux_socket")
  "${tmux[@]}" -f /dev/null new-session -d -s soak -x 200 -y 60 \
    "exec env -u DISPLAY -u WAYLAND_DISPLAY COLORTERM=truecolor TERM=tmux-256color LANG=C.UTF-8 '$program'"
  "${tmux[@]}" set-option -t soak remain-on-exit on
  local server_pid program_pid
  server_pid=$("${tmux[@]}" display -p -t soak '#{pid}')
  program_pid=$("${tmux[@]}" display -p -t soak '#{pane_pid}')
  pane_shows() { "${tmux[@]}" capture-pane -p -t soak | grep -q "$1"; }
  pane_says() { [ "$("${tmux[@]}" display -p -t soak "$1")" = 1 ]; }
  wait_for 10 pane_shows "Choose a mode" || { echo "tmux: the welcome page never came" >&2; return 1; }
  "${tmux[@]}" send-keys -t soak 4
  wait_for 10 pane_says '#{alternate_on}' || { echo "tmux: the show never started" >&2; return 1; }
  sleep 1  # the picture's first frames
  sample_run "$program_pid" "$server_pid" "$work/terminal.samples" || return 1
  "${tmux[@]}" send-keys -t soak q
  if wait_for 10 pane_says '#{pane_dead}'; then
    echo "ended by a key after the soak: exit code $("${tmux[@]}" display -p -t soak '#{pane_dead_status}')" \
      > "$work/terminal.exit"
  else
    echo "did not end within 10 s of a key after the soak" > "$work/terminal.exit"
  fi
  "${tmux[@]}" kill-server 2>/dev/null || true
}

# The show in a window on a 1024x768 Xvfb screen: samples into
# $work/window.samples, the program's end into $work/window.exit.
soak_in_window() {
  local display_file="$work/xvfb-display"
  : > "$display_file"
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$display_file" 2>/dev/null &
  local xvfb_pid=$!
  echo "$xvfb_pid" > "$work/xvfb.pid"
  wait_for 10 test -s "$display_file" || { echo "Xvfb did not start" >&2; return 1; }
  local display=":$(head -1 "$display_file")"
  DISPLAY=$display WAYLAND_DISPLAY='' setsid "$program" < /dev/null > /dev/null 2> "$work/window.stderr" &
  local window_program_pid=$!
  echo "$window_program_pid" > "$work/window-program.pid"
  local window
  window=$(DISPLAY=$display timeout 10 xdotool search --sync --onlyvisible --name "Dazzle Beads" | head -1)
  [ -n "$window" ] || { echo "Xvfb: the window never came" >&2; return 1; }
  DISPLAY=$display xdotool windowfocus --sync "$window"
  DISPLAY=$display xdotool key 4
  sleep 1.5  # the show's window settles
  sample_run "$window_program_pid" "$xvfb_pid" "$work/window.samples" || return 1
  DISPLAY=$display xdotool key q
  local status=0
  program_gone() { case "$(ps -o stat= -p "$window_program_pid")" in "" | Z*) return 0 ;; *) return 1 ;; esac; }
  if wait_for 10 program_gone; then
    wait "$window_program_pid" || status=$?
    echo "ended by a key after the soak: exit code $status" > "$work/window.exit"
  else
    echo "did not end within 10 s of a key after the soak" > "$work/window.exit"
  fi
  : > "$work/window-program.pid"
  kill -TERM "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  : > "$work/xvfb.pid"
}

verdicts=()

echo "== memory display: 10^7 show steps through N, B and mode changes"
"$memory_soak" 10000000 > "$work/memory.samples" 2> "$work/memory.report"
cat "$work/memory.report"
growth=$(awk '$1 == "figure" && $2 == "soak-memory-rss-growth-percent" { print $3 }' "$work/memory.report")
if awk -v g="$growth" -v band="$rss_band_percent" 'BEGIN { exit !(g <= band && g >= -band) }'; then
  echo "RSS start vs end within ${rss_band_percent}%: FLAT"; verdicts+=("memory display: PASS")
else
  echo "RSS start vs end within ${rss_band_percent}%: GROWING"; verdicts+=("memory display: FAIL")
fi

printf '\n== real-time 1024x768 show, %d s each in tmux and under Xvfb (%s), sampled every %d s, warm-up %d s\n' \
  "$soak_seconds" "$([ "${SOAK_SERIAL:-0}" = 1 ] && echo "one after the other" || echo "side by side")" \
  "$interval_seconds" "$warm_up_seconds"
terminal_status=0; window_status=0
if [ "${SOAK_SERIAL:-0}" = 1 ]; then
  soak_in_tmux || terminal_status=$?
  soak_in_window || window_status=$?
else
  soak_in_tmux & terminal_job=$!
  soak_in_window & window_job=$!
  wait "$terminal_job" || terminal_status=$?
  wait "$window_job" || window_status=$?
fi

if [ "$terminal_status" = 0 ] && report_run "tmux pane 200x60, the program $program" tmux "$work/terminal.samples" \
     "$(cat "$work/terminal.exit")" terminal; then
  verdicts+=("tmux: PASS")
else
  verdicts+=("tmux: FAIL")
fi
if [ "$window_status" = 0 ] && report_run "window on Xvfb 1024x768x24, the program $program" Xvfb "$work/window.samples" \
     "$(cat "$work/window.exit")" window; then
  verdicts+=("Xvfb: PASS")
else
  verdicts+=("Xvfb: FAIL")
fi

printf '\nsoak verdicts: %s\n' "${verdicts[*]}"
case "${verdicts[*]}" in *FAIL*) exit 1 ;; esac
