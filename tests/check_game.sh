#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the scripted game (tests/scripted_game) with an installed, packaged
# or cross-built executable and checks every byte it writes against the
# transcript there, and its exit status 0.
# Usage: tests/check_game.sh [--answers-crlf] [--output-crlf] COMMAND [ARG...]
#   --answers-crlf  end each answer with CR LF instead of LF
#   --output-crlf   expect every line written to end in CR LF (Windows)
set -euo pipefail
fixtures=$(cd "$(dirname "$0")" && pwd)/scripted_game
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

crlf() { sed 's/$/\r/'; }
if $answers_crlf; then crlf <"$fixtures/answers.txt"; else cat "$fixtures/answers.txt"; fi >"$work/answers"
if $output_crlf; then crlf <"$fixtures/transcript.txt"; else cat "$fixtures/transcript.txt"; fi \
  >"$work/expected"

status=0
"$@" <"$work/answers" >"$work/out" || status=$?
# The words shown are random: each is put as the transcript has it.
sed 's/^\(The tolvane word is: \)[a-z][a-z]*\(\r*\)$/\1{shown}\2/' "$work/out" >"$work/marked"
if [[ $status -ne 0 ]] || ! cmp -s "$work/expected" "$work/marked"; then
  echo "check_game: status $status; output differs from the transcript:" >&2
  diff <(od -c "$work/expected") <(od -c "$work/marked") >&2 || true
  exit 1
fi
echo "check_game: $* played the scripted game exactly"
