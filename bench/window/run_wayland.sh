#!/usr/bin/env bash
# The window display's cost on Wayland alone (no X server): a private headless
# sway with the pixman renderer, run as an unprivileged user, and the program
# as the same user with only WAYLAND_DISPLAY set. The 1024x768 show on a
# 1024x768 output and on a 1920x1080 one, each drawn through the program's own
# shared-memory buffers and, for comparison, through an SDL renderer with a
# texture of the window's size; and the idle menu, with its wake-ups. Each
# scenario runs BENCH_SECONDS (default 30). This machine has no GPU: the
# compositor and any OpenGL run on the CPU, so the figures only tell whether
# the cost is sane.
# Usage: bash bench/window/run_wayland.sh [build-dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=$(cd "${1:-build}" && pwd)
seconds=${BENCH_SECONDS:-30}
program="$build_dir/bench/window/bench-window-show"
[ -x "$program" ] || { echo "no $program: build $build_dir first" >&2; exit 1; }
for tool in sway swaymsg wtype setpriv; do
  command -v "$tool" > /dev/null || { echo "no $tool: install scripts/packages/wayland-test.txt" >&2; exit 1; }
done
ticks_per_second=$(getconf CLK_TCK)
# sway refuses root: the compositor and the program run as nobody.
user_options=()
if [ "$(id -u)" = 0 ]; then user_options=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi
work=$(mktemp -d /tmp/dazzle-wayland-bench-XXXXXX)
chmod 0755 "$work"
# The build may lie in a folder that user cannot enter (a clone in root's home): it runs a copy.
cp "$program" "$work/" && program="$work/${program##*/}"
source bench/process_measures.sh  # the script runs from the top of the repository
trap end_bench EXIT
counts_field() { grep '^counts' "$session/stderr" | sed -n "$1p" | tr ' ' '\n' | awk -F= -v key="$2" '$1 == key {print $2}'; }
# The command that runs the rest of its line as the session's user in the session's environment; a command, not a
# function, so that $! of a background start is the started program's own process id.
session_user() {
  user_command=("${user_options[@]}" env -i PATH=/usr/bin:/bin HOME="$session" XDG_RUNTIME_DIR="$session/runtime"
                SWAYSOCK="$session/runtime/sway-ipc.sock" WAYLAND_DISPLAY=wayland-1)
}
as_user() { "${user_command[@]}" "$@"; }
keyboard_in_seat() { as_user swaymsg -t get_inputs | grep -q '"type": "keyboard"'; }
window_shown() { as_user swaymsg -t get_tree | grep -Eq "\"pid\": ?$1\\b"; }
# The voluntary context switches of the program's main thread: how often its waits woke.
wakeups() { awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "/proc/$1/task/$1/status"; }

# Runs one scenario; writes to $work/result: program_cpu_percent sway_cpu_percent presents_per_second step_ms
#   pause_ms rss_mib wakeups_per_second
run_scenario() {
  local output_size=$1 key=$2 presenter_option=$3
  session="$work/session"
  rm -rf "$session"
  mkdir -m 0700 "$session" "$session/runtime"
  printf 'xwayland disable\noutput HEADLESS-1 resolution %s position 0 0\n' "$output_size" > "$session/sway.config"
  : > "$session/stderr"
  [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$session"
  session_user
  "${user_command[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --config "$session/sway.config" > /dev/null 2> "$session/sway.log" &
  local sway_pid=$!
  pids+=("$sway_pid")
  wait_for 15 as_user swaymsg -t get_version > /dev/null 2>&1 || { echo "sway did not start" >&2; exit 1; }
  # A keyboard that stays in the seat, started before the program: see tests/wayland/sway_session.cpp.
  "${user_command[@]}" wtype -s 3600000 &
  local keeper_pid=$!
  pids+=("$keeper_pid")
  wait_for 5 keyboard_in_seat
  "${user_command[@]}" setsid "$program" $presenter_option --prefill-steps 0 < /dev/null > /dev/null 2>> "$session/stderr" &
  local program_pid=$!
  pids+=("$program_pid")
  wait_for 10 window_shown "$program_pid" || { echo "no window appeared" >&2; exit 1; }
  [ -n "$key" ] && as_user wtype -s 500 "$key"
  sleep 1.5  # let the show settle before measuring
  kill -USR1 "$program_pid"
  local program_start sway_start wakeups_start
  program_start=$(cpu_ticks "$program_pid")
  sway_start=$(cpu_ticks "$sway_pid")
  wakeups_start=$(wakeups "$program_pid")
  sleep "$seconds"
  local program_end sway_end wakeups_end rss_kib
  program_end=$(cpu_ticks "$program_pid")
  sway_end=$(cpu_ticks "$sway_pid")
  wakeups_end=$(wakeups "$program_pid")
  rss_kib=$(status_kib "$program_pid" VmHWM)
  kill -USR1 "$program_pid"
  for _ in $(seq 100); do [ "$(grep -c '^counts' "$session/stderr")" -ge 2 ] && break; sleep 0.02; done
  kill -TERM "$program_pid" "$keeper_pid" "$sway_pid" 2>/dev/null || true
  wait "$program_pid" "$keeper_pid" "$sway_pid" 2>/dev/null || true
  pids=()
  local elapsed_ns steps pauses requested_ns
  elapsed_ns=$(( $(counts_field 2 now_ns) - $(counts_field 1 now_ns) ))
  steps=$(( $(counts_field 2 steps) - $(counts_field 1 steps) ))
  pauses=$(( $(counts_field 2 pauses) - $(counts_field 1 pauses) ))
  requested_ns=$(( $(counts_field 2 requested_pause_ns) - $(counts_field 1 requested_pause_ns) ))
  awk -v p=$((program_end - program_start)) -v s=$((sway_end - sway_start)) -v hz="$ticks_per_second" \
      -v t="$seconds" -v e="$elapsed_ns" -v st="$steps" -v pa="$pauses" -v r="$requested_ns" -v rss="$rss_kib" \
      -v w=$((wakeups_end - wakeups_start)) \
      'BEGIN {
         step = st > 0 ? e / st / 1e6 : 0; pause = st > 0 ? r / st / 1e6 : 0;
         printf "%.2f %.2f %.1f %.3f %.3f %.1f %.1f\n", 100 * p / hz / t, 100 * s / hz / t, pa * 1e9 / e, step, pause,
                rss / 1024, w / t
       }' > "$work/result"
}

printf 'Window display on Wayland alone (sway headless, pixman), %s s each, %s cores\n\n' "$seconds" "$(nproc)"
printf '%-32s %9s %9s %10s %9s %9s %7s %8s %10s\n' scenario "cpu %" "sway %" presents/s "step ms" "pause ms" pace \
  "rss MiB" wakeups/s
declare -A program_cpu
figure_lines=""  # the same figures for bench/run-all.sh, printed after the table
for scenario in "show-1024x768:1024x768:4:" "show-1024x768-renderer:1024x768:4:--renderer" \
                "show-1024x768-on-1920x1080:1920x1080:4:" "show-1024x768-renderer-on-1920x1080:1920x1080:4:--renderer" \
                "idle-menu:1024x768::"; do
  IFS=: read -r name output_size key option <<< "$scenario"
  run_scenario "$output_size" "$key" "$option"
  read -r cpu sway presents step pause rss wakeups_per_second < "$work/result"
  program_cpu[$name]=$cpu
  pace=$(awk -v a="$step" -v b="$pause" 'BEGIN { if (b > 0) printf "%.4f", a / b; else print "-" }')
  # The menu makes no pauses: it only waits for a key, waking for the cursor's blink.
  if [ "$name" = idle-menu ]; then presents=-; step=-; pause=-; pace=-; fi
  printf '%-32s %9s %9s %10s %9s %9s %7s %8s %10s\n' "$name" "$cpu" "$sway" "$presents" "$step" "$pause" "$pace" \
    "$rss" "$wakeups_per_second"
  figure_lines+="figure window-wayland-$name-cpu-percent $cpu"$'\n'"figure window-wayland-$name-sway-cpu-percent $sway"$'\n'
  figure_lines+="figure window-wayland-$name-rss-mib $rss"$'\n'
  if [ "$pace" != - ]; then figure_lines+="figure window-wayland-$name-pace-ratio $pace"$'\n'; fi
  if [ "$name" = idle-menu ]; then
    figure_lines+="figure window-wayland-idle-menu-wakeups-per-second $wakeups_per_second"$'\n'
  fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.1f", b / a; else print "inf" }'; }
printf '\nrenderer / shared memory, program CPU of the 1024x768 show: on 1024x768 %sx, on 1920x1080 %sx\n' \
  "$(ratio "${program_cpu[show-1024x768]}" "${program_cpu[show-1024x768-renderer]}")" \
  "$(ratio "${program_cpu[show-1024x768-on-1920x1080]}" "${program_cpu[show-1024x768-renderer-on-1920x1080]}")"
printf '%s' "$figure_lines"
printf 'figure window-wayland-renderer-over-shared-memory-1024x768 %s\n' \
  "$(ratio "${program_cpu[show-1024x768]}" "${program_cpu[show-1024x768-renderer]}")"
