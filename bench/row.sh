# SPDX-License-Identifier: MIT
# What the benchmarks' shell scripts share, sourced: a table of figures
# against their budgets. row FIGURE MEASURED BUDGET prints a row; budget
# "-" is for information only; a figure over its budget is marked and sets
# failed to 1, unless enforced is false (budgets made on another machine).
failed=0
enforced=${enforced:-true}
row() {
  local verdict=""
  if [[ $3 != - ]] && $enforced && (($2 > $3)); then
    verdict="   OVER BUDGET"
    failed=1
  fi
  printf '%-66s %10s   %-8s%s\n' "$1" "$2" "$3" "$verdict"
}
