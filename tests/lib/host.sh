# Sourced by the tests that hand the display a window as a host does, with
# tests/e2e/host_window.cpp standing in for the host.
#   open_host NAME GEOMETRY   opens a host window at GEOMETRY with $helper;
#                             its id in $host_id, its input (for "destroy")
#                             on the descriptor in $host_in, its pid added
#                             to the array hosts; files go to $work
#   destroy_host FD           asks the host at input FD to destroy its window

open_host() {
  mkfifo "$work/$1.in"
  "$helper" "$2" <"$work/$1.in" >"$work/$1.out" &
  hosts+=($!)
  exec {host_in}>"$work/$1.in"
  wait_until 5 test -s "$work/$1.out"
  host_id=$(head -1 "$work/$1.out")
}
destroy_host() { echo destroy >&"$1"; }
