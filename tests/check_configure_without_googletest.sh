#!/usr/bin/env bash
# Configures the tree with GoogleTest out of reach, as on a machine without
# libgtest-dev: configuring works, says that the GoogleTest suites are left
# out, and registers the tests that need no GoogleTest, with the one that
# fails to say the suites are missing.
# Usage: check_configure_without_googletest.sh CMAKE
set -u
cmake=$1
ctest=$(dirname "$cmake")/ctest
source_root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d /tmp/dazzle-no-googletest-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

if ! "$cmake" -S "$source_root" -B "$scratch/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON > "$scratch/configure.log" 2>&1; then
  echo "FAIL: configuring without GoogleTest failed:"
  cat "$scratch/configure.log"
  exit 1
fi
status=0
grep -q "GoogleTest suites are left out" "$scratch/configure.log" ||
  { echo "FAIL: configuring did not say that the GoogleTest suites are left out"; status=1; }
(cd "$scratch/build" && "$ctest" -N) > "$scratch/tests" 2>&1
for test_name in googletest-suites-are-built show-includes-only-platform-interfaces documents-name-only-paths-that-exist \
  command-line-gives-help-version-or-a-usage-error install-puts-program-manual-page-and-documentation \
  render-font-source-is-regenerated-identically browser-web-build browser-e2e; do
  grep -q ": $test_name\$" "$scratch/tests" || { echo "FAIL: no test $test_name without GoogleTest"; status=1; }
done
if grep -q "_NOT_BUILT\|Test\.\|Tests\." "$scratch/tests"; then
  echo "FAIL: GoogleTest suites registered without GoogleTest:"
  grep "_NOT_BUILT\|Test\.\|Tests\." "$scratch/tests" | head
  status=1
fi
[ $status = 0 ] && echo "configured without GoogleTest: $(grep -c ': ' "$scratch/tests") tests that need none"
exit $status
