#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the web page (the web preset's): the zip's size, and the page's
# as a web host sends it gzipped, against their budgets; and, for
# information, the time from opening the page to the first prompt in each
# engine, the median of 5 loads. Ends with status 1 when a size is over its
# budget; sizes are the same from build to build, times vary with the load.
# Usage: bench/web.sh   (after cmake --workflow --preset web)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/presets/web
page=$build/web/index.html
zip=$(echo "$build"/tolvane-words-*-web.zip)
[[ -f $page && -f $zip ]] || { echo "bench/web: build the web preset first" >&2; exit 1; }

failed=0
# row FIGURE MEASURED BUDGET: budget "-" is for information only.
row() {
  local verdict=""
  if [[ $3 != - ]] && (($2 > $3)); then
    verdict="   OVER BUDGET"
    failed=1
  fi
  printf '%-58s %10s   %-8s%s\n' "$1" "$2" "$3" "$verdict"
}
printf '%-58s %10s   %s\n' "figure" "measured" "budget"
row "web zip: bytes" "$(stat -c %s "$zip")" 200000
row "web page: bytes, gzipped as a web host sends it" "$(gzip -9n <"$page" | wc -c)" 185000
for engine in chromium firefox webkit; do
  display=()
  [[ $engine == webkit ]] && display=(xvfb-run --auto-servernum)
  ms=$("${display[@]}" node tests/browser_test.mjs "$engine" "$page" "$build/web/npm/node_modules" \
    --time-to-prompt | sed -n 's/.*median of 5: \([0-9]*\) ms.*/\1/p')
  row "web page: ms from opening to the first prompt, $engine" "$ms" -
done
((failed == 0)) || echo "bench/web: a size is over its budget" >&2
exit $failed
