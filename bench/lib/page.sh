# Sourced by the bench scripts that write their figures into a page of
# docs/: what ran where, and a block of the page replaced.
#   ran_on                    one line: the commit, the CPU model, the date
#   write_block PAGE NAME FILE  replaces what lies between the lines
#                             "<!-- NAME -->" and "<!-- /NAME -->" of PAGE
#                             with the contents of FILE
ran_on() {
  local top commit cpu
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  commit=$(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo unknown)
  git -C "$top" diff --quiet HEAD -- src bench 2>/dev/null || commit="$commit with changes"
  cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  echo "commit $commit, $(nproc) cores of $cpu, $(date -u '+%Y-%m-%d %H:%M UTC')"
}

write_block() {
  local page=$1 name=$2 file=$3
  grep -qx "<!-- $name -->" "$page" && grep -qx "<!-- /$name -->" "$page" || {
    echo "write_block: no block $name in $page" >&2
    return 1
  }
  awk -v name="$name" -v file="$file" '
    $0 == "<!-- " name " -->" { print; while ((getline line < file) > 0) print line; skip = 1; next }
    $0 == "<!-- /" name " -->" { skip = 0 }
    !skip' "$page" >"$page.new" && mv "$page.new" "$page"
}
