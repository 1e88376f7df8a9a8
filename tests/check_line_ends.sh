#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks through a pipe that the game reads answers the same on every
# platform: byte 0x1A is an ordinary byte of an answer, and an answer ended
# by a lone CR gets its verdict with nothing more sent, while the LF sent
# later completes that line end. Each game answers wrong, then "no": what it
# writes is the scripted game's first round and its closing line.
# Usage: tests/check_line_ends.sh [--output-crlf] COMMAND [ARG...]
#   --output-crlf  expect every line written to end in CR LF (Windows)
set -euo pipefail
source "$(dirname "$0")/scripted_game.sh"
output_crlf=false
if [[ ${1:-} == --output-crlf ]]; then
  output_crlf=true
  shift
fi
work=$(mktemp -d)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# fail WHAT [EXPECTED]: says what did not hold, and what the game wrote, as
# a diff against what was expected where that is given (cat -A: a line's
# end is $, a CR ^M).
fail() {
  echo "check_line_ends: $1" >&2
  read_out
  if (($# > 1)); then
    diff -u --label expected --label "what the game wrote" <(printf %s "$2" | cat -A) <(printf %s "$out" | cat -A) >&2
  else
    echo "what the game wrote:" >&2
    printf %s "$out" | cat -A >&2
  fi
  exit 1
}
# out: all the game has written so far, every byte kept, with the word
# shown put as the transcript has it.
read_out() {
  out=$(mark_shown "$work/out"; printf .)
  out=${out%.}
}
question='Do you want to run the app again? (yes/no) '
whole=$(fixture transcript.txt $output_crlf; printf .)
whole=${whole%.}
first_round=${whole%%"$question"*}$question
closing=${whole##*"$question"}

# 0x1A inside an answer: a wrong word, then "no".
status=0
printf 'a\x1ab\r\nno\r\n' | "$@" >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 0 ]] || fail "0x1A answer: exit status $status, expected 0"
read_out
[[ $out == "$first_round$closing" ]] ||
  fail "0x1A answer: not the first round with its wrong-word verdict, then the closing line" "$first_round$closing"
echo "check_line_ends: an answer holding 0x1A is a wrong word; status 0"

# A lone CR, then nothing until the verdict is out. A game that waited for
# the byte after the CR would wait for ever: the limit only ends the test.
mkfifo "$work/in"
"$@" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# wait_for TEXT: until the output is TEXT, for at most 60 s.
wait_for() {
  local deadline=$(($(now_ms) + 60000))
  until read_out && [[ $out == "$1" ]]; do
    (($(now_ms) < deadline)) || return 1
    sleep 0.01
  done
}
wait_for "${first_round%%The word is: *}The word is: " || fail "no answer prompt within 60 s"
printf 'x\r' >&3
sent=$(now_ms)
wait_for "$first_round" || fail "no verdict after 'x' CR within 60 s" "$first_round"
echo "check_line_ends: verdict $(($(now_ms) - sent)) ms after a lone CR"
printf '\nno\r\n' >&3
exec 3>&-
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || fail "lone CR: exit status $status, expected 0"
read_out
[[ $out == "$first_round$closing" ]] ||
  fail "lone CR: not the first round, then the closing line (the LF after it taken as a line of its own?)" \
    "$first_round$closing"
echo "check_line_ends: the later LF completed the line end; status 0"
