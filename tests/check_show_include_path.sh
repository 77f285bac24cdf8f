#!/usr/bin/env bash
# The show is compiled against an include path that offers the platform's
# interfaces and the show's own headers and nothing else: those compile, any
# other header of the platform, its displays or the program is not found.
# Usage: check_show_include_path.sh <c++ compiler> <the show's include directories...>
set -u
source_root=$(cd "$(dirname "$0")/.." && pwd)
compiler=$1
shift
include_flags=()
for folder in "$@"; do include_flags+=("-I$folder"); done
scratch=$(mktemp -d /tmp/dazzle-show-includes-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# The probe sits in a folder of its own, so that only the include path can offer it headers.
cd "$scratch"

compiles() {
  printf '#include "%s"\n' "$@" > probe.cpp
  "$compiler" -std=c++17 -fsyntax-only "${include_flags[@]}" probe.cpp 2> errors
}

status=0
allowed=(platform/console/console.h platform/graphics/graphics.h platform/runtime.h)
for header in "$source_root"/show/*.h; do allowed+=("show/${header##*/}"); done
if ! compiles "${allowed[@]}"; then
  echo "FAIL: the show's include path lacks one of its headers:"; cat errors; status=1
fi
forbidden=(platform/machine.h platform/video_state.h platform/display/display.h platform/display/pc_key.h
           platform/display/memory/memory_display.h platform/display/terminal/terminal_display.h
           platform/display/window/window_display.h app/display_choice.h tests/support/program_run.h)
for header in "${forbidden[@]}"; do
  if compiles "$header"; then
    echo "FAIL: the show's include path offers $header"; status=1
  elif ! grep -q -e 'No such file' -e 'file not found' errors; then
    echo "FAIL: including $header fails, but not for want of the header:"; cat errors; status=1
  fi
done
[ $status -eq 0 ] && echo "the show's include path offers ${#allowed[@]} headers and none of ${#forbidden[@]} others"
exit $status
