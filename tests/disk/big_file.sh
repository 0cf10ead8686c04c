#!/usr/bin/env bash
# Loading 100 MB settings files: how long it takes and how much memory it
# needs. Of 100 MB of lines only the first three are read, so memory stays
# small; a single line of 100 MB is the caption, so it is held once (plus
# the growth of the string), never the file several times over.
#   big_file.sh path/to/settings_load_probe
set -u
probe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }

{ printf 'Big\r\n3\r\n-4\r\n'; yes 'a line that is never read' | head -c 100000000; } >"$work/lines.in1.ini"
out=$("$probe" "$work/lines.in1.ini")
echo "100 MB of lines:      $out"
[ "$(field caption_bytes "$out") $(field local "$out") $(field utc "$out")" = "3 3 -4" ] || fail "wrong values: $out"
[ "$(field peak_rss_kb "$out")" -lt 16384 ] || fail "100 MB of lines needed more than 16 MB"

head -c 100000000 /dev/zero | tr '\0' 'x' >"$work/line.in1.ini"
out=$("$probe" "$work/line.in1.ini")
echo "one line of 100 MB:   $out"
[ "$(field caption_bytes "$out")" = 100000000 ] || fail "caption is not the whole line: $out"
[ "$(field peak_rss_kb "$out")" -lt 409600 ] || fail "a 100 MB line needed more than 400 MB"

[ "$failures" -eq 0 ] || exit 1
