#!/usr/bin/env bash
# The real program's command line as a user meets it: --help prints a short
# usage (what the program is, its keys, where the manual is) and --version its
# version, both with exit code 0 and nothing on standard error; any other
# argument gives one line on standard error, nothing on standard output and
# exit code 2. Without arguments it starts as ever: here, with no terminal
# and no desktop, it says what is missing and ends with 1.
# Usage: check_command_line.sh PROGRAM VERSION
set -u
program=$1
version=$2
scratch=$(mktemp -d /tmp/dazzle-command-line-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# Runs the program with the arguments given, without a controlling terminal or a desktop, so that a program that
# took an argument for a start of the show cannot open a screen; sets exit_code, output and errors.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY setsid -w "$program" "$@" < /dev/null > "$scratch/output" 2> "$scratch/errors"
  exit_code=$?
  output=$(cat "$scratch/output")
  errors=$(cat "$scratch/errors")
}

run --help
[ "$exit_code" = 0 ] || fail "--help exits with $exit_code"
[ -z "$errors" ] || fail "--help writes to standard error: $errors"
for expected in "Usage: dazzle-beads" "light show" "1 2 3 4" "farewell" "man 6 dazzle-beads"; do
  grep -qF -- "$expected" <<< "$output" || fail "--help does not say \"$expected\": $output"
done
[ "$(wc -l < "$scratch/output")" -le 24 ] || fail "--help is longer than a terminal's screen"

run --version
[ "$exit_code" = 0 ] || fail "--version exits with $exit_code"
[ "$output" = "dazzle-beads $version" ] || fail "--version prints \"$output\", not \"dazzle-beads $version\""
[ -z "$errors" ] || fail "--version writes to standard error: $errors"

for arguments in "-h" "--Help" "--help=yes" "help" "--versions" "-" "" "--help --version" "--version 2" "1"; do
  # Word splitting makes "--help --version" two arguments, and "" one empty one.
  if [ -z "$arguments" ]; then run ""; else run $arguments; fi
  [ "$exit_code" = 2 ] || fail "\"$arguments\" exits with $exit_code, not 2"
  [ -z "$output" ] || fail "\"$arguments\" writes to standard output: $output"
  [ "$(wc -l < "$scratch/errors")" = 1 ] && [[ $errors == "dazzle-beads: "* ]] ||
    fail "\"$arguments\" does not give one line on standard error: $errors"
done

run
[ "$exit_code" = 1 ] || fail "without arguments and without a screen it exits with $exit_code, not 1"
[[ $errors == "dazzle-beads: cannot start: "* ]] || fail "without arguments and without a screen it says: $errors"
[ -z "$output" ] || fail "without arguments and without a screen it writes to standard output: $output"

[ $status = 0 ] && echo "--help, --version and wrong arguments as a command has them"
exit $status
