#!/usr/bin/env bash
# The saver on Wayland, as an idle daemon starts it, on private headless
# sways (pixman) run as an unprivileged user. Side by side for BENCH_SECONDS
# (default 30): the saver's 1024x768 show on a 1024x768 output and
# dazzle-beads's 1024x768 show in its window on another sway's output of the
# same size, their CPU and its ratio. Then, on a sway with two outputs, how long
# the saver takes from its start to lights on both outputs, and from a key, a
# pointer movement and SIGTERM to its end; and on a sway nested in another,
# the wake-ups of an output's saver while its output is shown and while it
# shows nothing (its window hidden on the host: no frames come, as from an
# output that is off, which the headless and nested backends cannot switch off).
# Usage: bash bench/idle_saver/run.sh [build-dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=$(cd "${1:-build}" && pwd)
seconds=${BENCH_SECONDS:-30}
saver="$build_dir/app/saver/dazzle-beads-saver"
show="$build_dir/dazzle-beads"
pointer_keeper="$build_dir/tests/idle_saver/virtual-pointer-keeper"
for program in "$saver" "$show" "$pointer_keeper"; do
  [ -x "$program" ] || { echo "no $program: build $build_dir first" >&2; exit 1; }
done
for tool in sway swaymsg wtype grim setpriv; do
  command -v "$tool" > /dev/null || { echo "no $tool: install scripts/packages/wayland-test.txt" >&2; exit 1; }
done
# sway refuses root: the compositors and the programs run as nobody.
user_options=()
if [ "$(id -u)" = 0 ]; then user_options=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi
work=$(mktemp -d /tmp/dazzle-idle-saver-bench-XXXXXX)
chmod 0755 "$work"
source bench/process_measures.sh  # the script runs from the top of the repository
trap end_bench EXIT
trap 'exit 1' INT TERM
cp "$saver" "$show" "$pointer_keeper" "$work/"
saver="$work/dazzle-beads-saver"
show="$work/dazzle-beads"
pointer_keeper="$work/virtual-pointer-keeper"

# user_command_for SESSION: sets user_command, the command that runs the rest of its line as the user in the
# session's environment; a command, not a function, so that $! of a background start is the started program's own.
user_command_for() {
  user_command=("${user_options[@]}" env -i PATH=/usr/bin:/bin HOME="$work/$1" XDG_RUNTIME_DIR="$work/$1/runtime"
                SWAYSOCK="$work/$1/runtime/sway-ipc.sock" WAYLAND_DISPLAY=wayland-1)
}
# as_user SESSION COMMAND...: runs the command so, to its end.
as_user() {
  local session=$1; shift
  user_command_for "$session"
  "${user_command[@]}" "$@"
}
# start_sway SESSION BACKEND CONFIG [HOST]: a sway with that configuration text, nested in HOST's for "wayland".
start_sway() {
  local session=$1 backend=$2 config=$3 host=${4:-}
  mkdir -m 0700 "$work/$session" "$work/$session/runtime"
  printf '%b' "xwayland disable\n$config" > "$work/$session/sway.config"
  [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$work/$session"
  local host_socket=()
  [ -n "$host" ] && host_socket=(WAYLAND_DISPLAY="$work/$host/runtime/wayland-1")
  "${user_options[@]}" env -i PATH=/usr/bin:/bin HOME="$work/$session" XDG_RUNTIME_DIR="$work/$session/runtime" \
    SWAYSOCK="$work/$session/runtime/sway-ipc.sock" WLR_BACKENDS="$backend" WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${host_socket[@]}" \
    sway --config "$work/$session/sway.config" > /dev/null 2> "$work/$session/sway.log" &
  pids+=($!)
  wait_for 15 as_user "$session" swaymsg -t get_version > /dev/null 2>&1 || { echo "sway did not start" >&2; exit 1; }
  # A keyboard that stays in the seat: see tests/wayland/sway_session.cpp.
  user_command_for "$session"
  "${user_command[@]}" wtype -s 3600000 &
  pids+=($!)
  wait_for 5 keyboard_in_seat "$session" || { echo "no keyboard in the seat of $session" >&2; exit 1; }
}
keyboard_in_seat() { as_user "$1" swaymsg -t get_inputs | grep -q '"type": "keyboard"'; }
# The CPU time of process $1 and its children, in nanoseconds.
family_cpu_ns() {
  local total pid
  total=$(cpu_ns "$1")
  for pid in $(cat "/proc/$1/task/$1/children" 2>/dev/null); do total=$(( total + $(cpu_ns "$pid") )); done
  echo "$total"
}
# lit SESSION OUTPUT: the output shows something besides black (its screenshot has bytes other than 0 past the header).
lit() { [ "$(as_user "$1" grim -t ppm -o "$2" - 2>/dev/null | tail -c +20 | tr -d '\000' | wc -c)" -gt 0 ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }
# milliseconds_until START_NS COMMAND...: polls the command every millisecond; prints the milliseconds since START_NS.
milliseconds_until() {
  local start=$1; shift
  local limit=$(( $(date +%s) + 10 ))
  until "$@"; do
    [ "$(date +%s)" -lt "$limit" ] || { echo inf; return; }
    sleep 0.001
  done
  echo $(( ($(now_ns) - start) / 1000000 ))
}
# start_saver SESSION ARGUMENTS...: sets saver_pid.
start_saver() {
  local session=$1; shift
  user_command_for "$session"
  "${user_command[@]}" setsid "$saver" "$@" < /dev/null > /dev/null 2>> "$work/$session/saver-stderr" &
  saver_pid=$!
  pids+=("$saver_pid")
}
wakeups() { awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "/proc/$1/task/$1/status"; }

printf 'The saver on Wayland (sway headless, pixman), %s cores\n\n' "$(nproc)"

# Side by side: the saver and the window's show, each on a 1024x768 output of its own sway.
start_sway saver-cpu headless 'output HEADLESS-1 resolution 1024x768 position 0 0\n'
start_sway show-cpu headless 'output HEADLESS-1 resolution 1024x768 position 0 0\n'
start_saver saver-cpu --mode 1024x768
cpu_saver_pid=$saver_pid
user_command_for show-cpu
"${user_command[@]}" setsid "$show" < /dev/null > /dev/null 2> "$work/show-stderr" &
show_pid=$!
pids+=("$show_pid")
wait_for 10 lit show-cpu HEADLESS-1
as_user show-cpu wtype -s 500 4
sleep 1.5  # both shows under way
saver_start=$(family_cpu_ns "$cpu_saver_pid")
show_start=$(cpu_ns "$show_pid")
sleep "$seconds"
saver_cpu=$(awk -v a="$saver_start" -v b="$(family_cpu_ns "$cpu_saver_pid")" -v t="$seconds" \
  'BEGIN { printf "%.2f", (b - a) / 1e7 / t }')
show_cpu=$(awk -v a="$show_start" -v b="$(cpu_ns "$show_pid")" -v t="$seconds" 'BEGIN { printf "%.2f", (b - a) / 1e7 / t }')
cpu_ratio=$(awk -v a="$saver_cpu" -v b="$show_cpu" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "inf" }')
kill -TERM "$cpu_saver_pid" "$show_pid" 2>/dev/null || true
printf '1024x768 show on a 1024x768 output, %s s: saver %s%% CPU, window show %s%%, ratio %s\n' \
  "$seconds" "$saver_cpu" "$show_cpu" "$cpu_ratio"

# Start and ends, on two outputs, with a pointer in the seat.
start_sway desk headless 'output HEADLESS-1 resolution 1024x768 position 0 0\n'
as_user desk swaymsg create_output > /dev/null
as_user desk swaymsg output HEADLESS-2 resolution 800x600 position 1024 0 > /dev/null
user_command_for desk
"${user_command[@]}" "$pointer_keeper" > "$work/pointer" 2>&1 &
pids+=($!)
wait_for 5 grep -q ready "$work/pointer"
start_ns=$(now_ns)
start_saver desk
both_lit() { lit desk HEADLESS-1 && lit desk HEADLESS-2; }
start_ms=$(milliseconds_until "$start_ns" both_lit)
sleep 1
start_ns=$(now_ns)
as_user desk wtype x
key_ms=$(milliseconds_until "$start_ns" gone "$saver_pid")
start_saver desk
wait_for 10 both_lit
sleep 0.5
start_ns=$(now_ns)
as_user desk swaymsg seat - cursor move 100 100 > /dev/null
pointer_ms=$(milliseconds_until "$start_ns" gone "$saver_pid")
start_saver desk
wait_for 10 both_lit
sleep 0.5
start_ns=$(now_ns)
kill -TERM "$saver_pid"
sigterm_ms=$(milliseconds_until "$start_ns" gone "$saver_pid")
printf 'start to lights on both outputs %s ms; ended %s ms after a key, %s ms after a pointer movement, %s ms after SIGTERM\n' \
  "$start_ms" "$key_ms" "$pointer_ms" "$sigterm_ms"

# Wake-ups of an output's saver, shown and showing nothing.
start_sway host headless 'output HEADLESS-1 resolution 1280x1024 position 0 0\nfor_window [app_id="wlroots"] floating enable\n'
start_sway nested wayland '' host
start_saver nested --output WL-1
wait_for 10 lit nested WL-1
sleep 1.5
before=$(wakeups "$saver_pid")
sleep 5
shown_wakeups=$(awk -v a="$before" -v b="$(wakeups "$saver_pid")" 'BEGIN { printf "%.1f", (b - a) / 5 }')
as_user host swaymsg '[title="^wlroots - WL-1$"]' move to workspace 9 > /dev/null
sleep 1
before=$(wakeups "$saver_pid")
sleep 5
hidden_wakeups=$(awk -v a="$before" -v b="$(wakeups "$saver_pid")" 'BEGIN { printf "%.1f", (b - a) / 5 }')
printf "an output's saver wakes %s times a second while its output is shown, %s while it shows nothing\n" \
  "$shown_wakeups" "$hidden_wakeups"

printf 'figure idle-saver-cpu-percent %s\n' "$saver_cpu"
printf 'figure idle-saver-window-show-cpu-percent %s\n' "$show_cpu"
printf 'figure idle-saver-over-window-show-cpu %s\n' "$cpu_ratio"
printf 'figure idle-saver-start-to-lights-ms %s\n' "$start_ms"
printf 'figure idle-saver-end-after-key-ms %s\n' "$key_ms"
printf 'figure idle-saver-end-after-pointer-ms %s\n' "$pointer_ms"
printf 'figure idle-saver-end-after-sigterm-ms %s\n' "$sigterm_ms"
printf 'figure idle-saver-shown-wakeups-per-second %s\n' "$shown_wakeups"
printf 'figure idle-saver-unseen-wakeups-per-second %s\n' "$hidden_wakeups"
