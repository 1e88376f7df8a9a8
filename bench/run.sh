#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the game as the .deb ships it (hardened, built by the package
# preset) against its budgets, and ends non-zero when an instruction count,
# which callgrind makes repeatable, is over budget. Wall time, memory and
# CPU while waiting are printed for information: they vary from run to run.
# Usage: bench/run.sh [path/to/tolvane-words]   (default: builds the package preset)
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ge 1 ]]; then
  game=$1
else
  if ! log=$(cmake --workflow --preset package 2>&1); then
    echo "$log" >&2
    exit 1
  fi
  game=build/package/tolvane-words
fi
for tool in valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
valgrind=$(command -v valgrind)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A scripted game of n rounds: a wrong answer and "yes" each, "no" at last.
script_of() {
  local n=$1
  { for ((i = 1; i < n; i++)); do printf 'x\nyes\n'; done; printf 'x\nno\n'; } >"$work/in.$n"
  echo "$work/in.$n"
}

# Instructions from start to exit. The C library's start-up scans every
# environment variable, so the count is taken in an empty environment
# ("env -i"), the same on every machine; "caller" counts in this one.
instructions() {
  local env_prefix=(env -i)
  [[ ${2:-} == caller ]] && env_prefix=()
  "${env_prefix[@]}" "$valgrind" --tool=callgrind --callgrind-out-file="$work/cg.out" "$game" \
    <"$1" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

one=$(instructions "$(script_of 1)")
one_here=$(instructions "$(script_of 1)" caller)
many=$(instructions "$(script_of 2000)")
per_round=$(((many - one) / 1999))

big=$(script_of 20000)
walls=()
for run in 1 2 3 4 5; do
  start=$(date +%s%N)
  cat "$big" | "$game" | cat >/dev/null
  walls+=($((($(date +%s%N) - start) / 1000000)))
done
wall=$(printf '%s\n' "${walls[@]}" | median)

peak_kib=$(cat "$big" | /usr/bin/time -f %M "$game" 2>&1 >/dev/null | tail -1)

# Waits one second at the answer prompt: a blocking read costs no CPU.
wait_cpu=$({ sleep 1; printf 'x\nno\n'; } | /usr/bin/time -f '%U %S' "$game" 2>&1 >/dev/null |
  tail -1 | awk '{printf "%.2f", $1 + $2}')

failed=0
# row FIGURE MEASURED BUDGET: budget "-" is for information only.
row() {
  local verdict=""
  if [[ $3 != - ]] && (($2 > $3)); then
    verdict="   OVER BUDGET"
    failed=1
  fi
  printf '%-52s %10s   %-8s%s\n' "$1" "$2" "$3" "$verdict"
}
printf '%-52s %10s   %s\n' "figure" "measured" "budget"
row "instructions, start to exit of one round (env -i)" "$one" 160000
row "instructions per further round (of 2000)" "$per_round" 3100
row "instructions, one round, this environment ($(env | wc -l) vars)" "$one_here" -
row "wall ms, 20000 rounds through pipes (median of 5)" "$wall" -
row "peak resident KiB, 20000 rounds" "$peak_kib" -
row "CPU seconds, waiting 1 s at a prompt" "$wait_cpu" -
if ((failed)); then
  echo "bench: an instruction count is over its budget" >&2
fi
exit $failed
