# Sourced first by the Windows tests that need a user without root's
# rights. Root may write into any folder. Run as root, the test goes into a
# user namespace of its own, where root's files still belong to it but its
# rights no longer override their permissions: a folder without write
# permission then refuses it as it would refuse any user. The prefix and
# its wineserver are private to that user. Ends the caller with 77
# (skipped) where there is no such namespace.
if [ "$(id -u)" = 0 ] && [ -z "${CLOCKSAVER_UNPRIVILEGED:-}" ]; then
  as_user=(unshare --user --map-user=1000 --map-group=1000)
  "${as_user[@]}" true 2>/dev/null || { echo "no user namespace to run without root's rights: skipped"; exit 77; }
  CLOCKSAVER_UNPRIVILEGED=1 exec "${as_user[@]}" bash "$0" "$@"
fi
