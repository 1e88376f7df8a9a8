#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays scripted games with the built executable under valgrind's memcheck:
# any memory error or definite leak fails, and so does a wrong exit status.
# The whole games are check_game.sh's, so their transcript is checked too.
# Usage: tests/memcheck.sh path/to/tolvane-words
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:?usage: tests/memcheck.sh path/to/tolvane-words}
memcheck=(valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
tests/check_game.sh "${memcheck[@]}" "$game" || failed=1
tests/check_game.sh --answers-crlf "${memcheck[@]}" "$game" || failed=1

# play NAME EXPECTED-STATUS STDOUT-PATH: the input comes on standard input.
play() {
  local name=$1 expected=$2 out=$3 status=0
  "${memcheck[@]}" "$game" >"$out" 2>"$work/err" || status=$?
  if [[ $status -ne $expected ]]; then
    echo "memcheck: $name: exit status $status, expected $expected" >&2
    cat "$work/err" >&2
    failed=1
  else
    echo "memcheck: $name: clean"
  fi
}

play "end of input at the first prompt" 1 /dev/null </dev/null
printf 'x\n' | play "end of input at the question" 1 /dev/null
{ head -c 3000000 /dev/zero; printf '\r\n\0\nyes\n'; } | play "long line, NUL bytes" 1 /dev/null
play "input that cannot be read" 2 /dev/null </
printf 'x\nno\n' | play "output on /dev/full" 2 /dev/full
exit $failed
