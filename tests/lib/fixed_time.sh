# Sourced by the scripts that compare the screen with the snapshot tool.
#   at_fixed_time COMMAND...   runs it on 2026-01-01 at $fixed_clock UTC, frozen
# A fixed clock through libfaketime: an absolute time freezes the clock and
# leaves timeouts alone (a speed of x0 would stretch poll and sleep too, and
# the refresh timer would fire only when something else woke the loop). ASan
# would refuse to start behind its preloaded library, so it is told not to
# mind.
fixed_clock=00:00:15
at_fixed_time() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" TZ=UTC \
    FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "2026-01-01 $fixed_clock" "$@"
}
