#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command on a display of its own, as the browser cases and the
# page's benchmark give one to WebKit and to a desktop session: a virtual
# screen that stays up for the whole command (-noreset; without it the
# server resets whenever its last client leaves, and drops a client
# connecting at that moment), and ends with it. The server takes a free
# display number itself (-displayfd): xvfb-run's search for one gives two
# started at once the same number, and the command of the one whose server
# lost then meets the other's, which refuses its cookie. Only a client
# with the cookie made here may connect.
# Usage: tests/browser/display.sh COMMAND [ARG...]
set -eu
command -v Xvfb >/dev/null && command -v xauth >/dev/null ||
  { echo "display.sh: no Xvfb or xauth here (Debian's packages xvfb and xauth)" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/display.XXXXXX")
server=
trap 'status=$?; [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server"; } || :; rm -rf "$dir"; exit $status' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
export XAUTHORITY="$dir/authority"
# The server takes every cookie in its file, whatever display the entry
# names; the command's entry names the display once the server has said it.
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q add :0 . "$cookie"
mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp -auth "$XAUTHORITY" \
  3>"$dir/number" >"$dir/log" 2>&1 &
server=$!
if ! read -r number <"$dir/number"; then
  server=
  echo "display.sh: Xvfb did not start; it said:" >&2
  cat "$dir/log" >&2
  exit 1
fi
xauth -q add ":$number" . "$cookie"
DISPLAY=:$number "$@"
