# Sourced by the end-to-end scripts: a private X server and small helpers.
#   start_xvfb WxH    starts Xvfb on a free display and exports DISPLAY
#   stop_xvfb         ends it (also done on exit)
#   pixel X Y FILE    prints the pixel as "r,g,b"
#   wait_for_window NAME [SECONDS]   prints the window id once it is mapped

XVFB_PID=
start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 10 number <"$fifo" || { echo "Xvfb did not start" >&2; rm -f "$fifo"; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$number"
}

stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
  fi
}
trap stop_xvfb EXIT

pixel() {
  convert "$3" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]\n" info:
}

wait_for_window() {
  local name=$1 seconds=${2:-10} id
  for _ in $(seq $((seconds * 50))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.02
  done
  return 1
}
