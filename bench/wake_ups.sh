#!/usr/bin/env bash
# How often each display wakes the program, and what it costs: the 1024x768
# show and the welcome page of this build and of an earlier one, side by side
# over the same seconds, in the X11 window (Xvfb at 1920x1080), in a 200x60
# tmux with 24-bit colour and in a headless sway (and there with every
# output's power off, and with the window on a workspace not shown). Wake-ups are the voluntary context switches of all the
# program's threads: a count no machine's speed changes. CPU is the program's
# and its server's (Xvfb, tmux, sway); bytes/s what the program wrote.
# Usage: bench/wake_ups.sh BUILD-DIR EARLIER-PROGRAM [SECONDS]   (default 15)
# WAKE_UP_SCENARIOS=REGEX runs only the scenarios whose name (x11-welcome-page, ...) it matches.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "$1" && pwd)
programs=("$build_dir/dazzle-beads" "$2")
builds=(now before)
seconds=${3:-15}
for program in "${programs[@]}"; do [ -x "$program" ] || { echo "no $program" >&2; exit 1; }; done
source bench/process_measures.sh

work=$(mktemp -d /tmp/dazzle-wake-ups.XXXXXX)
chmod 0755 "$work"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for build in "${builds[@]}"; do tmux -L "dazzle-wake-ups-$$-$build" kill-server 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wake_ups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '$1 == "voluntary_ctxt_switches:" { sum += $2 } END { print sum + 0 }'; }
written_bytes() { awk '$1 == "wchar:" { print $2 }' "/proc/$1/io"; }

# measure NAME PROGRAM-PID SERVER-PID...: once every build of the scenario is ready, the program's wake-ups, CPU and
# bytes written and its server's CPU over the same seconds, as "figure wake-ups-NAME-KIND VALUE" lines in $work.
declare -A program_of server_of
measure() {
  local name=$1 build start_ns end_ns
  declare -A wakes cpu server written
  for build in "${builds[@]}"; do
    wakes[$build]=$(wake_ups "${program_of[$build]}")
    cpu[$build]=$(cpu_ns "${program_of[$build]}")
    server[$build]=$(cpu_ns "${server_of[$build]}")
    written[$build]=$(written_bytes "${program_of[$build]}")
  done
  start_ns=$(now_ns)
  sleep "$seconds"
  end_ns=$(now_ns)
  for build in "${builds[@]}"; do
    awk -v name="$name" -v build="$build" -v t=$((end_ns - start_ns)) \
        -v w=$(( $(wake_ups "${program_of[$build]}") - wakes[$build] )) \
        -v c=$(( $(cpu_ns "${program_of[$build]}") - cpu[$build] )) \
        -v s=$(( $(cpu_ns "${server_of[$build]}") - server[$build] )) \
        -v b=$(( $(written_bytes "${program_of[$build]}") - written[$build] )) \
        'BEGIN {
           suffix = build == "now" ? "" : "-before"
           printf "figure wake-ups-%s%s-per-second %.1f\n", name, suffix, w * 1e9 / t
           printf "figure wake-ups-%s%s-program-cpu-percent %.3f\n", name, suffix, 100 * c / t
           printf "figure wake-ups-%s%s-server-cpu-percent %.3f\n", name, suffix, 100 * s / t
           printf "figure wake-ups-%s%s-bytes-per-second %.0f\n", name, suffix, b * 1e9 / t
         }' >> "$work/figures"
  done
}

# Ends the programs before their servers, which they would otherwise see go away under them.
end_scenario() {
  local build pid
  for build in "${builds[@]}"; do kill -TERM "${program_of[$build]}" 2>/dev/null || true; done
  for build in "${builds[@]}"; do wait "${program_of[$build]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

# The X11 window on a 1920x1080 Xvfb each, the 1024x768 show or the welcome page.
x11_scenario() {
  local name=$1 key=$2 build index=0
  for build in "${builds[@]}"; do
    local folder="$work/x11-$name-$build"
    mkdir -p "$folder"
    Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp > "$folder/display" 2>/dev/null &
    server_of[$build]=$!
    pids+=("$!")
    wait_for 10 test -s "$folder/display"
    local display=":$(head -1 "$folder/display")"
    DISPLAY=$display WAYLAND_DISPLAY= setsid "${programs[$index]}" < /dev/null > /dev/null 2>&1 &
    program_of[$build]=$!
    pids+=("$!")
    local window
    window=$(DISPLAY=$display timeout 10 xdotool search --sync --onlyvisible --name "Dazzle Beads" | head -1)
    DISPLAY=$display xdotool windowfocus --sync "$window"
    [ -n "$key" ] && DISPLAY=$display xdotool key "$key"
    index=$((index + 1))
  done
  sleep 1.5  # let the show settle
  measure "x11-$name"
  end_scenario
}

# The terminal in a 200x60 tmux each, with 24-bit colour.
terminal_scenario() {
  local name=$1 key=$2 build index=0
  for build in "${builds[@]}"; do
    local socket="dazzle-wake-ups-$$-$build"
    tmux -L "$socket" -f /dev/null new-session -d -s bench -x 200 -y 60 \
      "exec env -u DISPLAY -u WAYLAND_DISPLAY COLORTERM=truecolor TERM=tmux-256color LANG=C.UTF-8 '${programs[$index]}'"
    server_of[$build]=$(tmux -L "$socket" display -p -t bench '#{pid}')
    program_of[$build]=$(tmux -L "$socket" display -p -t bench '#{pane_pid}')
    wait_for 10 sh -c "tmux -L '$socket' capture-pane -p -t bench | grep -q 'Choose a mode'"
    [ -n "$key" ] && tmux -L "$socket" send-keys -t bench "$key"
    index=$((index + 1))
  done
  sleep 1.5
  measure "terminal-$name"
  for build in "${builds[@]}"; do tmux -L "dazzle-wake-ups-$$-$build" kill-server 2>/dev/null || true; done
}

# A headless sway each (pixman, as an unprivileged user when run as root); once the show runs, a sway command (the
# outputs' power off, another workspace that hides the window) or none.
wayland_scenario() {
  local name=$1 key=$2 command=$3 build index=0 refused=
  local user_options=()
  [ "$(id -u)" = 0 ] && user_options=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  for build in "${builds[@]}"; do
    local session="$work/wayland-$name-$build"
    mkdir -m 0700 "$session" "$session/runtime"
    printf 'xwayland disable\noutput HEADLESS-1 resolution 1920x1080 position 0 0\n' > "$session/sway.config"
    # The program as the session's user can read: a copy in the session's folder.
    cp "${programs[$index]}" "$session/dazzle-beads"
    [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$session"
    local as_user=("${user_options[@]}" env -i PATH=/usr/bin:/bin HOME="$session" XDG_RUNTIME_DIR="$session/runtime"
                   SWAYSOCK="$session/runtime/sway-ipc.sock" WAYLAND_DISPLAY=wayland-1)
    "${as_user[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
      sway --config "$session/sway.config" > /dev/null 2>&1 &
    server_of[$build]=$!
    pids+=("$!")
    wait_for 15 "${as_user[@]}" swaymsg -t get_version > /dev/null 2>&1
    "${as_user[@]}" wtype -s 3600000 &  # a keyboard that stays in the seat (see tests/wayland/sway_session.cpp)
    pids+=("$!")
    wait_for 5 sh -c "$(printf '%q ' "${as_user[@]}") swaymsg -t get_inputs | grep -q keyboard"
    "${as_user[@]}" setsid "$session/dazzle-beads" < /dev/null > /dev/null 2>&1 &
    program_of[$build]=$!
    pids+=("$!")
    wait_for 10 sh -c "$(printf '%q ' "${as_user[@]}") swaymsg -t get_tree | grep -Eq '\"pid\": ?${program_of[$build]}\\b'"
    [ -n "$key" ] && "${as_user[@]}" wtype -s 500 "$key"
    [ -n "$command" ] && "${as_user[@]}" swaymsg "$command" > /dev/null
    # A compositor that cannot switch its outputs off (sway's headless and nested backends refuse) leaves them on:
    # the scenario would measure a show on an output still lit.
    if [[ "$command" == *"dpms off"* ]] && "${as_user[@]}" swaymsg -t get_outputs | grep -Eq '"dpms": ?true'; then
      echo "wayland-$name: the compositor kept its outputs on after '$command'; not measured"
      refused=1
    fi
    index=$((index + 1))
  done
  sleep 1.5
  [ -n "${refused:-}" ] || measure "wayland-$name"
  end_scenario
}

: > "$work/figures"
printf 'Wake-ups of this build and the earlier one, side by side, %s s each, %s cores\n' "$seconds" "$(nproc)"
# run DISPLAY NAME ARGUMENTS...: the scenario DISPLAY-NAME, unless WAKE_UP_SCENARIOS leaves it out.
run() {
  local display=$1 name=$2
  shift 2
  [[ "$display-$name" =~ ${WAKE_UP_SCENARIOS:-.} ]] || return 0
  "${display}_scenario" "$name" "$@"
}
run x11 show-1024x768 4
run x11 welcome-page ""
run terminal show-1024x768 4
run terminal welcome-page ""
if command -v sway > /dev/null && command -v wtype > /dev/null; then
  run wayland show-1024x768 4 ""
  run wayland show-1024x768-outputs-off 4 "output * dpms off"
  run wayland show-1024x768-hidden 4 "workspace 2"
  run wayland welcome-page "" ""
fi

# The table: each figure now and before, and their ratio.
awk '{ sub(/^figure wake-ups-/, ""); value[$1] = $2 }
  END {
    printf "\n%-38s %9s %9s %9s %9s %9s %9s %9s %9s\n", "scenario", "wakes/s", "(before)", "CPU %", "(before)",
           "server %", "(before)", "bytes/s", "(before)"
    n = split("x11-show-1024x768 x11-welcome-page terminal-show-1024x768 terminal-welcome-page " \
              "wayland-show-1024x768 wayland-show-1024x768-outputs-off wayland-show-1024x768-hidden wayland-welcome-page", names, " ")
    for (i = 1; i <= n; ++i) {
      s = names[i]
      if (!((s "-per-second") in value)) continue
      printf "%-38s %9s %9s %9s %9s %9s %9s %9s %9s\n", s, value[s "-per-second"], value[s "-before-per-second"],
             value[s "-program-cpu-percent"], value[s "-before-program-cpu-percent"], value[s "-server-cpu-percent"],
             value[s "-before-server-cpu-percent"], value[s "-bytes-per-second"], value[s "-before-bytes-per-second"]
      split("program-cpu-percent server-cpu-percent bytes-per-second", kinds, " ")
      for (k = 1; k <= 3; ++k) {
        before = value[s "-before-" kinds[k]]
        ratios = ratios sprintf("figure wake-ups-%s-%s-over-before %s\n", s, kinds[k],
                                before > 0 ? sprintf("%.3f", value[s "-" kinds[k]] / before) : "inf")
      }
    }
    printf "\n%s", ratios > "/dev/stderr"
  }' "$work/figures" 2> "$work/ratios"
cat "$work/figures" "$work/ratios"
