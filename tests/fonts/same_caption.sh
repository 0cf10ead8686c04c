#!/usr/bin/env bash
# The caption is drawn in the built-in face: the display renders the same
# pixels on a machine with its usual fonts and on one with no font at all.
#   same_caption.sh path/to/clocksaver-snapshot
set -eu
snapshot=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
conf=$here/no-fonts.conf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'QZ0TRX 1234567890\r\n0\r\n-1\r\n' >"$work/s.in1.ini"
"$snapshot" --settings "$work/s.in1.ini" "$work/usual.png"
FONTCONFIG_FILE=$conf "$snapshot" --settings "$work/s.in1.ini" "$work/none.png"
check "the caption is the same with and without the machine's fonts" cmp "$work/usual.png" "$work/none.png"
finish "caption without system fonts"
