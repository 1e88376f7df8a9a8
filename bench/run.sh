#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures two builds of the game against their budgets: the README's (the
# release preset, the C++ runtime linked in) and the static download (the
# linux-amd64 preset, hardened); and, for information, one on the system's
# shared C++ runtime, as the Debian package links it (the release-system
# preset). Ends non-zero when an instruction count,
# which callgrind makes repeatable, is over budget. The budgets were
# measured on x86-64 and hold for its instruction set only: elsewhere the
# counts are printed for information, as wall time, memory and CPU while
# waiting always are, since those vary from run to run.
# Usage: bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed (Debian's packages valgrind time)" >&2; exit 1; }
done
if ! log=$({ cmake --workflow --preset release && cmake --preset linux-amd64 &&
  cmake --build --preset linux-amd64 --target tolvane-words && cmake --preset release-system &&
  cmake --build --preset release-system; } 2>&1); then
  echo "$log" >&2
  exit 1
fi
valgrind=$(command -v valgrind)
enforced=false
[[ $(uname -m) == x86_64 ]] && enforced=true
source bench/row.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A scripted game of n rounds: a wrong answer and "yes" each, "no" at last.
script_of() {
  local n=$1
  { for ((i = 1; i < n; i++)); do printf 'x\nyes\n'; done; printf 'x\nno\n'; } >"$work/in.$n"
  echo "$work/in.$n"
}

# instructions GAME SCRIPT [VARIABLE=VALUE...]: from start to exit. The C
# library's start-up scans every environment variable, so the count is
# taken in an empty environment ("env -i"), the same on every machine, but
# for the variables given.
instructions() {
  env -i "${@:3}" "$valgrind" --tool=callgrind --callgrind-out-file="$work/cg.out" "$1" \
    <"$2" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }


one=$(script_of 1)
many=$(script_of 2000)
big=$(script_of 20000)
printf '%-66s %10s   %s\n' "figure" "measured" "budget"
# measure NAME GAME START-BUDGET ROUND-BUDGET
measure() {
  local start rounds
  start=$(instructions "$2" "$one")
  rounds=$(instructions "$2" "$many")
  row "$1: instructions, start to exit of one round (env -i)" "$start" "$3"
  row "$1: instructions per further round (of 2000)" $(((rounds - start) / 1999)) "$4"
}
measure "README build" build/presets/release/tolvane-words 140000 1900
measure "static download" build/presets/linux-amd64/tolvane-words 56000 1950

game=build/presets/release/tolvane-words
# A shell's environment: 20 variables of 20 bytes.
environment=()
for i in $(seq 10 29); do environment+=("VARIABLE_$i=value_of_the_var"); done
row "README build: instructions, one round, 20 environment variables" \
  "$(instructions "$game" "$one" "${environment[@]}")" -
row "system C++ runtime build: instructions, one round (env -i)" \
  "$(instructions build/presets/release-system/tolvane-words "$one")" -
walls=()
for run in 1 2 3 4 5; do
  start=$(date +%s%N)
  cat "$big" | "$game" | cat >/dev/null
  walls+=($((($(date +%s%N) - start) / 1000000)))
done
row "README build: wall ms, 20000 rounds through pipes (median of 5)" \
  "$(printf '%s\n' "${walls[@]}" | median)" -
row "README build: peak resident KiB, 20000 rounds" \
  "$(cat "$big" | /usr/bin/time -f %M "$game" 2>&1 >/dev/null | tail -1)" -
# Waits one second at the answer prompt: a blocking read costs no CPU.
row "README build: CPU seconds, waiting 1 s at a prompt" \
  "$({ sleep 1; printf 'x\nno\n'; } | /usr/bin/time -f '%U %S' "$game" 2>&1 >/dev/null |
    tail -1 | awk '{printf "%.2f", $1 + $2}')" -
if ! $enforced; then
  echo "bench: budgets are for x86-64; on $(uname -m) the counts are for information"
fi
if ((failed)); then
  echo "bench: an instruction count is over its budget" >&2
fi
exit $failed
