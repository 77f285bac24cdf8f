#!/usr/bin/env bash
# Every path of the repository that README.md, CONTRIBUTING.md and
# packaging/copyright name is there. A path is a word with a slash whose first
# part is a folder of the repository; it may be named from the top
# (platform/display/render/scaler.h), from a folder on the way
# (terminal/ansi_output, as CONTRIBUTING.md names the terminal's parts),
# without its extension, or as a glob (show/*.h). Placeholders (<name>) and
# what the build makes (build/...) are no paths of the repository.
# Usage: check_document_paths.sh [SOURCE-FOLDER]
set -u
source_root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$source_root" || exit 1

# Every tracked file and every folder holding one, one a line, from the top.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard)
else
  files=$(find . -path ./.git -prune -o -type f -print | sed 's|^\./||')
fi
folders=$(printf '%s\n' "$files" | awk -F/ '{ path = $1; for (i = 2; i <= NF; i++) { print path; path = path "/" $i } }' |
  sort -u)
folder_names=$(printf '%s\n' "$folders" | awk -F/ '{ print $NF }' | sort -u)
entries=$(printf '%s\n%s\n' "$files" "$folders")

# True when `name` (no trailing slash) is a tracked file or folder, from the top or from a folder on the way,
# with or without an extension; a glob matches at least one.
exists() {
  local name=$1
  local pattern
  if [[ $name == *'*'* ]]; then
    pattern=$(printf '%s' "$name" | sed -e 's/[.[\^$+?(){}|]/\\&/g' -e 's/\*/[^\/]*/g')
  else
    pattern=$(printf '%s' "$name" | sed -e 's/[.[\^$*+?(){}|]/\\&/g')'(\.[A-Za-z0-9]+)?'
  fi
  printf '%s\n' "$entries" | grep -Eq "(^|/)$pattern\$"
}

status=0
for document in README.md CONTRIBUTING.md packaging/copyright; do
  [ -f "$document" ] || { echo "FAIL: no $document"; status=1; continue; }
  # Words of path characters that hold a slash, with what ends a sentence taken off.
  words=$(grep -oE '[A-Za-z0-9_.*<>+-]*[A-Za-z0-9_*<>-]/[A-Za-z0-9_./*<>+-]*' "$document" | sed -E 's/[.]+$//' | sort -u)
  for word in $words; do
    [[ $word == *'<'* || $word == *'>'* || $word == *'//'* ]] && continue
    path=${word%/}
    first=${path%%/*}
    # Only words that begin with a folder of the repository name one of its paths (not "and/or" or "kB/s").
    printf '%s\n' "$folder_names" | grep -qxF -- "$first" || continue
    if ! exists "$path"; then
      echo "FAIL: $document names $word, which the repository does not hold"
      status=1
    fi
  done
done
[ $status = 0 ] && echo "every path the documents name is there"
exit $status
