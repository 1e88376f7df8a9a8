#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the scripted game (tests/scripted_game) with an installed, packaged
# or cross-built executable and checks every byte it writes against the
# transcript there, and its exit status 0.
# Usage: tests/check_game.sh [--answers-crlf] [--output-crlf] COMMAND [ARG...]
#   --answers-crlf  end each answer with CR LF instead of LF
#   --output-crlf   expect every line written to end in CR LF (Windows)
set -euo pipefail
source "$(dirname "$0")/scripted_game.sh"
answers_crlf=false
output_crlf=false
while [[ $1 == --* ]]; do
  case $1 in
    --answers-crlf) answers_crlf=true ;;
    --output-crlf) output_crlf=true ;;
    *) echo "check_game: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fixture answers.txt $answers_crlf >"$work/answers"
fixture transcript.txt $output_crlf >"$work/expected"

status=0
"$@" <"$work/answers" >"$work/out" || status=$?
mark_shown "$work/out" >"$work/marked"
if [[ $status -ne 0 ]] || ! cmp -s "$work/expected" "$work/marked"; then
  echo "check_game: status $status; what the game wrote differs from the scripted game's transcript" \
    "(cat -A: a line's end is \$, a CR ^M):" >&2
  diff -u --label "the transcript" --label "what the game wrote" <(cat -A "$work/expected") <(cat -A "$work/marked") \
    >&2 || true
  exit 1
fi
echo "check_game: $* played the scripted game exactly"
