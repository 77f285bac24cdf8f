#!/usr/bin/env bash
# The window display's cost under Xvfb at 1024x768: the 1024x768 show, the
# 320x200 show and the idle menu, each for BENCH_SECONDS (default 30); the
# 1024x768 show fresh, after 250000 and after 2000000 unshown steps (about
# 1 h and 8 h of lights: the picture fills, as it does overnight), each with
# the direct drawing into the X window and, at the same time on a second X
# server, with every change pushed through the surface, so both see the same
# machine; the shows also with the naive whole-picture presenter, and the
# 1024x768 show also through an SDL renderer instead of the window surface.
# Pauses/s counts the show's pauses; pushes/s the surface pushes,
# requests/s the X requests and Mpx/s the pixels sent to the X server
# (pushed or painted), all as the window display says it sent them.
# The 1024x768 show and the menu also run on 1280x1024 and 1920x1080 screens,
# where the picture is scaled by 1.25 and 1.41 into the screen's 4:3 rectangle.
# Usage: bash bench/window/run.sh [build-dir]   (default build-window)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build-window}
seconds=${BENCH_SECONDS:-30}
program="$build_dir/bench/window/bench-window-show"
[ -x "$program" ] || { echo "no $program: build $build_dir first" >&2; exit 1; }
reference_program=""
if [ -n "${2:-}" ]; then
  reference_program="$2/bench/window/bench-window-show"
  [ -x "$reference_program" ] || { echo "no $reference_program: build $2 first" >&2; exit 1; }
fi
work=$(mktemp -d /tmp/dazzle-window-bench-XXXXXX)
trap 'kill -- $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

source bench/process_measures.sh  # the script runs from the top of the repository

# Runs one scenario in its own folder on its own X server; once it has settled it waits at the barrier until all
# `parties` scenarios started beside it have, so that they are measured over the same seconds, side by side. Writes
# to FOLDER/figures: program_cpu_percent server_cpu_percent pauses_per_second pushes_per_second requests_per_second
# mega_pixels_per_second step_ms pause_ms rss_mib
run_scenario() (
  local folder=$1 key=$2 presenter_option=$3 prefill_steps=${4:-0} parties=${5:-1} screen=${6:-1024x768}
  local server_pid="" program_pid=""
  trap '[ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null; [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null' EXIT
  mkdir -p "$folder"
  counts_field() { grep '^counts' "$folder/stderr" | sed -n "$1p" | tr ' ' '\n' | awk -F= -v key="$2" '$1 == key {print $2}'; }
  counts_growth() { echo $(( $(counts_field 2 "$1") - $(counts_field 1 "$1") )); }
  : > "$folder/display"
  Xvfb -displayfd 1 -screen 0 "${screen}x24" -nolisten tcp > "$folder/display" 2>/dev/null &
  server_pid=$!
  for _ in $(seq 200); do [ -s "$folder/display" ] && break; sleep 0.02; done
  local display=":$(head -1 "$folder/display")"
  : > "$folder/stderr"
  DISPLAY=$display WAYLAND_DISPLAY= setsid "$program" $presenter_option --prefill-steps "$prefill_steps" < /dev/null > /dev/null 2> "$folder/stderr" &
  program_pid=$!
  local window
  window=$(DISPLAY=$display timeout 10 xdotool search --sync --onlyvisible --name "Dazzle Beads" | head -1)
  DISPLAY=$display xdotool windowfocus --sync "$window"
  [ -n "$key" ] && DISPLAY=$display xdotool key "$key"
  if [ "$prefill_steps" -gt 0 ]; then
    for _ in $(seq 3000); do grep -q '^prefilled' "$folder/stderr" && break; sleep 0.05; done
    grep -q '^prefilled' "$folder/stderr" || { echo "the prefill never ended" >&2; exit 1; }
  fi
  sleep 1.5  # let the show settle before measuring
  touch "$folder.ready"
  for _ in $(seq 3000); do [ "$(ls "$work"/*.ready | wc -l)" -ge "$parties" ] && break; sleep 0.01; done
  kill -USR1 "$program_pid"
  local program_start server_start
  program_start=$(cpu_ns "$program_pid")
  server_start=$(cpu_ns "$server_pid")
  sleep "$seconds"
  local program_end server_end rss_kib
  program_end=$(cpu_ns "$program_pid")
  server_end=$(cpu_ns "$server_pid")
  rss_kib=$(status_kib "$program_pid" VmHWM)
  kill -USR1 "$program_pid"
  for _ in $(seq 100); do [ "$(grep -c '^counts' "$folder/stderr")" -ge 2 ] && break; sleep 0.02; done
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  kill -TERM "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  local elapsed_ns
  elapsed_ns=$(( $(counts_field 2 now_ns) - $(counts_field 1 now_ns) ))
  awk -v p=$((program_end - program_start)) -v s=$((server_end - server_start)) -v t="$seconds" -v e="$elapsed_ns" \
      -v st="$(counts_growth steps)" -v pa="$(counts_growth pauses)" -v r="$(counts_growth requested_pause_ns)" \
      -v pu="$(counts_growth pushes)" -v rq="$(counts_growth x_requests)" \
      -v px="$(( $(counts_growth pushed_pixels) + $(counts_growth drawn_pixels) ))" -v rss="$rss_kib" \
      'BEGIN {
         step = st > 0 ? e / st / 1e6 : 0; pause = st > 0 ? r / st / 1e6 : 0;
         printf "%.3f %.3f %.1f %.1f %.0f %.3f %.3f %.3f %.1f\n", 100 * p / 1e9 / t, 100 * s / 1e9 / t, pa * 1e9 / e,
                pu * 1e9 / e, rq * 1e9 / e, px * 1e3 / e, step, pause, rss / 1024
       }' > "$folder/figures"
)

printf 'Window display under Xvfb (1024x768 unless named), %s s each, %s cores\n\n' "$seconds" "$(nproc)"
row_format='%-26s %8s %8s %9s %9s %10s %8s %8s %8s %7s %8s\n'
printf "$row_format" scenario "cpu %" "Xvfb %" pauses/s pushes/s requests/s "Mpx/s" "step ms" "pause ms" pace "rss MiB"
declare -A program_cpu server_cpu
figure_lines=""  # the same figures for bench/run-all.sh, printed after the table
# Scenarios on one line run side by side: the direct drawing and the surface pushes of one age of the picture.
for group in "show-1024x768:4:: show-1024x768-surface:4:--surface:" "show-1024x768-naive:4:--naive:" \
             "show-1024x768-renderer:4:--renderer:" \
             "show-320x200:1::" "show-320x200-naive:1:--naive:" "idle-menu:::" \
             "show-1024x768-1h:4::250000 show-1024x768-1h-surface:4:--surface:250000" \
             "show-1024x768-8h:4::2000000 show-1024x768-8h-surface:4:--surface:2000000" \
             "show-1024x768-on-1280x1024:4:::1280x1024" "show-1024x768-on-1920x1080:4:::1920x1080" \
             "idle-menu-on-1920x1080::::1920x1080"; do
  read -r -a scenarios <<< "$group"
  rm -f "$work"/*.ready
  for scenario in "${scenarios[@]}"; do
    IFS=: read -r name key option prefill_steps screen <<< "$scenario"
    run_scenario "$work/$name" "$key" "$option" "${prefill_steps:-0}" "${#scenarios[@]}" "${screen:-1024x768}" &
  done
  wait
  for scenario in "${scenarios[@]}"; do
    IFS=: read -r name key option prefill_steps screen <<< "$scenario"
    read -r cpu server pauses pushes requests mega_pixels step pause rss < "$work/$name/figures"
    program_cpu[$name]=$cpu
    server_cpu[$name]=$server
    pace=$(awk -v a="$step" -v b="$pause" 'BEGIN { if (b > 0) printf "%.4f", a / b; else print "-" }')
    # The menu makes no pauses: it only waits for a key, waking for the cursor's blink.
    if [[ $name == idle-menu* ]]; then pauses=-; step=-; pause=-; pace=-; fi
    printf "$row_format" "$name" "$cpu" "$server" "$pauses" "$pushes" "$requests" "$mega_pixels" "$step" "$pause" "$pace" "$rss"
    figure_lines+="figure window-$name-cpu-percent $cpu"$'\n'"figure window-$name-xvfb-cpu-percent $server"$'\n'
    figure_lines+="figure window-$name-rss-mib $rss"$'\n'"figure window-$name-requests-per-second $requests"$'\n'
    figure_lines+="figure window-$name-mega-pixels-per-second $mega_pixels"$'\n'
    if [ "$pace" != - ]; then figure_lines+="figure window-$name-pace-ratio $pace"$'\n'; fi
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "inf" }'; }
printf '\nnaive / incremental program CPU: 1024x768 %sx, 320x200 %sx\n' \
  "$(ratio "${program_cpu[show-1024x768]}" "${program_cpu[show-1024x768-naive]}")" \
  "$(ratio "${program_cpu[show-320x200]}" "${program_cpu[show-320x200-naive]}")"
printf 'direct drawing / surface pushes, program and Xvfb CPU:'
for age in fresh 1h 8h; do
  suffix=$([ "$age" = fresh ] && echo "" || echo "-$age")
  direct=show-1024x768$suffix
  surface=show-1024x768$suffix-surface
  cpu_ratio=$(ratio "${program_cpu[$surface]}" "${program_cpu[$direct]}")
  server_ratio=$(ratio "${server_cpu[$surface]}" "${server_cpu[$direct]}")
  printf ' %s %sx %sx;' "$age" "$cpu_ratio" "$server_ratio"
  figure_lines+="figure window-direct-over-surface-$age-cpu $cpu_ratio"$'\n'
  figure_lines+="figure window-direct-over-surface-$age-xvfb-cpu $server_ratio"$'\n'
done
printf '\ntargets: 1024x768 show <= 2%% CPU, >= 10x below naive, idle menu <= 0.2%% CPU, pace <= 1.02, RSS <= 40 MiB;\n'
printf '         direct / surface: fresh <= 1.05x, 1 h <= 0.6x program and <= 0.3x Xvfb, 8 h <= 0.6x and <= 0.35x\n'
printf '%s' "$figure_lines"
printf 'figure window-naive-over-incremental-1024x768 %s\nfigure window-naive-over-incremental-320x200 %s\n' \
  "$(ratio "${program_cpu[show-1024x768]:-}" "${program_cpu[show-1024x768-naive]:-}")" \
  "$(ratio "${program_cpu[show-320x200]:-}" "${program_cpu[show-320x200-naive]:-}")"
