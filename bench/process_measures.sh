# Shell helpers the benchmark scripts share: a process's CPU time and memory
# from /proc, a nanosecond clock, waiting for a condition, and the end of a
# benchmark that started processes in a work folder. Source it.

# CPU time (user + system) of process $1 in clock ticks; the command name in
# /proc/PID/stat may hold blanks, so the fields are counted after it.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# CPU time of process $1 in nanoseconds, summed over its threads: finer than
# clock ticks, for the short runs whose figures are compared side by side.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'; }
# A field of /proc/$1/status in KiB, e.g. status_kib PID VmRSS.
status_kib() { awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status"; }
now_ns() { date +%s%N; }
wait_for() {  # wait_for SECONDS COMMAND...: retries until the command succeeds
  local limit=$(( $(date +%s) + $1 )); shift
  until "$@"; do
    [ "$(date +%s)" -lt "$limit" ] || return 1
    sleep 0.05
  done
}

# The processes a benchmark started (pids+=($!)), killed by end_bench.
pids=()
# Kills what the benchmark started and removes its folder $work, kept when KEEP_BENCH_FOLDER is set: `trap end_bench
# EXIT` once $work is made.
end_bench() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP_BENCH_FOLDER:-}" ] || rm -rf "$work"
}
