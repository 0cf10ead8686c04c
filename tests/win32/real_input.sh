#!/bin/sh
# The platform's tests that send real clicks and keys, which go to whichever
# window is in front, so run alone:
#   real_input.sh WINE_RUN TESTS_EXE
# A Wine that ends before the tests' first line has started nothing, and
# says nothing either: that is told apart from a failing test, and the
# tests are started once more. A test that ran and failed is never rerun.
run=$1 tests=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  "$run" "$tests" --gtest_filter='RealInput.*' >"$out" 2>&1
  status=$?
  cat "$out"
  grep -q '^Running main()' "$out" && exit "$status"
  echo "Wine ended with $status before the tests started (attempt $attempt)"
done
exit 1
