#!/usr/bin/env bash
# Loading big settings files: how long it takes and how much memory it
# needs. A file of up to 1 MiB is read, a single line of that size included,
# and held once (plus the growth of the string); a larger one, 100 MB of
# lines, one line of 100 MB or 1 GB, is not read at all: the defaults stay
# and memory stays small.
#   big_file.sh path/to/settings_load_probe
set -u
. "$(dirname "$0")/../lib/check.sh"
probe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }

# load <name> <file> <caption bytes> <local> <utc> <peak KB at most>
load() {
  local out
  out=$("$probe" "$2")
  printf '%-22s %s\n' "$1:" "$out"
  [ "$(field caption_bytes "$out") $(field local "$out") $(field utc "$out")" = "$3 $4 $5" ] ||
    fail "$1: wanted caption_bytes=$3 local=$4 utc=$5"
  [ "$(field peak_rss_kb "$out")" -lt "$6" ] || fail "$1: needed more than $6 KB"
}

# One line that makes the file exactly 1 MiB with the offsets 3 and -4.
{ head -c $((1048576 - 9)) /dev/zero | tr '\0' 'x'; printf '\r\n3\r\n-4\r\n'; } >"$work/mib.in1.ini"
load "a line of 1 MiB" "$work/mib.in1.ini" $((1048576 - 9)) 3 -4 16384

{ printf 'Big\r\n3\r\n-4\r\n'; yes 'a line that is never read' | head -c 100000000; } >"$work/lines.in1.ini"
load "100 MB of lines" "$work/lines.in1.ini" 6 0 -1 16384

head -c 100000000 /dev/zero | tr '\0' 'x' >"$work/line.in1.ini"
load "one line of 100 MB" "$work/line.in1.ini" 6 0 -1 16384

# Sparse: the size alone decides, nothing of it is read.
truncate -s 1G "$work/sparse.in1.ini"
load "1 GB, sparse" "$work/sparse.in1.ini" 6 0 -1 16384

finish "big files"
