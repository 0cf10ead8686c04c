# Sourced by the scripts that compare the screen with the snapshot tool.
#   at_fixed_time COMMAND...   runs it on 2026-01-01 at $fixed_clock UTC, frozen
#   saver_copy EXE DIR         a copy of EXE as DIR/saver/clocksaver, with
#                              settings beside it (a caption long enough to
#                              reach into the lower dial, both offsets away
#                              from their defaults); prints its path
# A fixed clock through libfaketime: an absolute time freezes the clock and
# leaves timeouts alone (a speed of x0 would stretch poll and sleep too, and
# the refresh timer would fire only when something else woke the loop). ASan
# would refuse to start behind its preloaded library, so it is told not to
# mind. The library is preloaded directly: the faketime wrapper makes a
# semaphore named after its process id, which a wrapper killed earlier leaves
# behind, and a later wrapper with that id then refuses to start.
fixed_clock=00:00:15
faketime_lib=$(dpkg -L libfaketime 2>/dev/null | grep -m1 '/libfaketime\.so\.1$')
at_fixed_time() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" TZ=UTC \
    LD_PRELOAD="$faketime_lib${LD_PRELOAD:+:$LD_PRELOAD}" FAKETIME="2026-01-01 $fixed_clock" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "$@"
}

saver_copy() {
  mkdir -p "$2/saver" && cp "$1" "$2/saver/clocksaver" &&
    printf 'QZ0TRX  73 de Hans Berlin\r\n2\r\n-3\r\n' >"$2/saver/clocksaver.in1.ini" &&
    echo "$2/saver/clocksaver"
}
