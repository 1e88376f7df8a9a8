#!/bin/sh
# SPDX-License-Identifier: MIT
# display.sh, as many browser cases start it at once: each command gets a
# display of its own, which lets it in and no client without its cookie,
# and which is gone when display.sh returns the command's status.
# Usage: tests/browser/display_test.sh
set -u
here=$(dirname "$0")
for tool in Xvfb xauth xdotool; do
  command -v $tool >/dev/null ||
    { echo "SKIP: no $tool here, which gives a display or connects to one"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() {
  echo "display_test: $*"
  failed=1
}

# Twenty at once, each holding its display a second.
count=20
i=0
while [ $i -lt $count ]; do
  sh "$here/display.sh" sh -c 'xdotool getdisplaygeometry >/dev/null && echo "$DISPLAY"; sleep 1' \
    >"$dir/$i" 2>&1 &
  i=$((i + 1))
done
wait
cat "$dir"/* | grep '^:' | sort >"$dir/displays"
let_in=$(wc -l <"$dir/displays")
distinct=$(uniq <"$dir/displays" | wc -l)
[ "$let_in" -eq $count ] ||
  fail "$let_in of $count commands started at once were let in to their display; the others said: $(grep -hv '^:' "$dir"/[0-9]*)"
[ "$distinct" -eq "$let_in" ] || fail "$let_in commands shared $distinct displays: $(tr '\n' ' ' <"$dir/displays")"
for display in $(uniq <"$dir/displays"); do
  [ ! -e "/tmp/.X${display#:}-lock" ] || fail "the server of $display was still up after display.sh returned"
done

sh "$here/display.sh" sh -c 'exit 3'
status=$?
[ $status -eq 3 ] || fail "display.sh returned $status for a command that exited with 3"
if sh "$here/display.sh" sh -c 'env -u XAUTHORITY HOME="$0" xdotool getdisplaygeometry' "$dir" >/dev/null 2>&1; then
  fail "a client without the display's cookie was let in"
fi
[ $failed -eq 0 ] && echo "display_test: $count commands started at once, each let in to a display of its own"
exit $failed
