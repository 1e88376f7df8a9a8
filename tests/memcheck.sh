#!/usr/bin/env bash
# Plays scripted games with the built executable under valgrind's memcheck:
# any memory error or definite leak fails, and so does a wrong exit status.
# Usage: tests/memcheck.sh path/to/tolvane-words
set -euo pipefail
game=${1:?usage: tests/memcheck.sh path/to/tolvane-words}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# play NAME EXPECTED-STATUS STDOUT-PATH: the input comes on standard input.
play() {
  local name=$1 expected=$2 out=$3 status=0
  valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
    "$game" >"$out" 2>"$work/err" || status=$?
  if [[ $status -ne $expected ]]; then
    echo "memcheck: $name: exit status $status, expected $expected" >&2
    cat "$work/err" >&2
    failed=1
  else
    echo "memcheck: $name: clean"
  fi
}

printf 'x\nmaybe\nYES\r\nhave\rno\n' | play "whole game" 0 /dev/null
play "end of input at the first prompt" 1 /dev/null </dev/null
printf 'x\n' | play "end of input at the question" 1 /dev/null
{ head -c 3000000 /dev/zero; printf '\r\n\0\nyes\n'; } | play "long line, NUL bytes" 1 /dev/null
printf 'x\nno\n' | play "output on /dev/full" 2 /dev/full
exit $failed
