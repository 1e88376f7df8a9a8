#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays one scripted game with an installed or cross-built executable and
# checks every byte it writes: a wrong answer, an invalid one, "YES",
# another wrong answer, "no", and exit status 0.
# Usage: tests/check_game.sh [--answers-crlf] [--output-crlf] COMMAND [ARG...]
#   --answers-crlf  end each answer with CR LF instead of LF
#   --output-crlf   expect every line written to end in CR LF (Windows)
set -euo pipefail
answer_end=$'\n'
line_end=$'\n'
while [[ $1 == --* ]]; do
  case $1 in
    --answers-crlf) answer_end=$'\r\n' ;;
    --output-crlf) line_end=$'\r\n' ;;
    *) echo "check_game: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
out=$(mktemp)
trap 'rm -f "$out"' EXIT

status=0
printf '%s' "x${answer_end}maybe${answer_end}YES${answer_end}x${answer_end}no${answer_end}" |
  "$@" >"$out" || status=$?

# The words shown are random: read them off, then expect the rest exactly.
mapfile -t shown < <(sed -n 's/^The tolvane word is: \([a-z]*\)\r*$/\1/p' "$out")
question='Do you want to run the app again? (yes/no) '
round() {
  local lines=('Welcome to the Tolvane Words Game!' '--------------------'
               "The tolvane word is: $1" '--------------------')
  printf "%s$line_end" "${lines[@]}"
  printf "The word is: --------------------${line_end}Wrong word!${line_end}You lost!${line_end}"
}
expected=$(
  printf "Running application...$line_end"
  round "${shown[0]:-}"
  printf '%s' "$question"
  printf "Invalid response. Please enter 'yes' or 'no'.$line_end"
  printf '%s' "$question"
  printf "Running application again...$line_end"
  round "${shown[1]:-}"
  printf '%s' "$question"
  printf "Exiting the application.$line_end"
  printf .  # keeps the last line end through the command substitution
)
if [[ $status -ne 0 ]] || ! cmp -s <(printf '%s' "${expected%.}") "$out"; then
  echo "check_game: status $status; output differs from the expected transcript:" >&2
  diff <(printf '%s' "${expected%.}" | od -c) <(od -c "$out") >&2 || true
  exit 1
fi
echo "check_game: $* played a scripted game exactly"
