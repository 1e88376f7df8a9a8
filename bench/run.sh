#!/usr/bin/env bash
# Measures the release build of the game against its budgets: instructions
# (callgrind), wall time and peak memory over scripted rounds through pipes,
# and CPU used while it waits for an answer. Prints one figure per line.
# Usage: bench/run.sh [path/to/tolvane-words]   (default: builds the release preset)
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ge 1 ]]; then
  game=$1
else
  cmake --workflow --preset release >/dev/null
  game=build/release/tolvane-words
fi
for tool in valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A scripted game of n rounds: a wrong answer and "yes" each, "no" at last.
script_of() {
  local n=$1
  { for ((i = 1; i < n; i++)); do printf 'x\nyes\n'; done; printf 'x\nno\n'; } >"$work/in.$n"
  echo "$work/in.$n"
}

instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$game" <"$1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

one=$(instructions "$(script_of 1)")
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

printf '%-44s %12s   %s\n' "figure" "measured" "budget"
printf '%-44s %12s   %s\n' "instructions, start to exit of one round" "$one" "175000"
printf '%-44s %12s   %s\n' "instructions per further round (of 2000)" "$per_round" "3100"
printf '%-44s %12s   %s\n' "wall ms, 20000 rounds through pipes (median/5)" "$wall" "-"
printf '%-44s %12s   %s\n' "peak resident KiB, 20000 rounds" "$peak_kib" "1740 (1.7 MiB)"
printf '%-44s %12s   %s\n' "CPU seconds, waiting 1 s at a prompt" "$wait_cpu" "0.00"
