#!/usr/bin/env bash
# The settings dialog of the real binary (dialog_e2e.py) on an X server of
# our own.   dialog_e2e.sh path/to/clocksaver [--shot PNG]   (77: skipped)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/check.sh"
. "$here/../lib/xvfb.sh"
needs Xvfb xdotool openbox
trap stop_xvfb EXIT
start_xvfb 1024x768 || exit 1
python3 "$here/dialog_e2e.py" "$@"
exit $?
