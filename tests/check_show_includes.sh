#!/usr/bin/env bash
# The show program must not know which display it runs on: it may include
# only the platform's console, graphics and run-time interfaces, its own
# headers and the standard library.
set -u
cd "$(dirname "$0")/.."
status=0
while IFS= read -r line; do
  header=$(sed -E 's/^[^#]*#include *[<"]([^>"]+)[>"].*/\1/' <<<"${line#*:}")
  case "$header" in
    platform/console/console.h|platform/graphics/graphics.h|platform/runtime.h|show/*) ;;
    platform/*|SDL*|*termios*|*ncurses*|*curses*|X11/*|sys/ioctl.h)
      echo "show/ must not include $header: $line"; status=1 ;;
    */*) echo "show/ includes an unexpected header: $line"; status=1 ;;
  esac
done < <(grep -rn '#include' show/)
[ $status -eq 0 ] && echo "show/ includes only the platform's interfaces"
exit $status
