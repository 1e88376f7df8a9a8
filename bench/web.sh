#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the web page (the web preset's): the zip's size, and what the
# first open of the page fetches from a web host, gzipped, against their
# budgets; and, for information, the page alone gzipped, and the time from
# opening the page to the first prompt in each engine (web_first_prompt.mjs),
# beside the time to open a blank page in the same engine. Ends
# with status 1 when a size is over its budget; sizes are the same from
# build to build, times vary with the load.
# Usage: bench/web.sh   (after cmake --workflow --preset web)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/presets/web
site=$build/web/site
page=$site/index.html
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
row "web zip: bytes" "$(stat -c %s "$zip")" 132000
# What the first open fetches, each file gzipped as a web host sends it:
# the page, the manifest, the service worker and the icon a browser shows
# first. 64 KiB: what a phone on a slow line fetches in about a second.
first=0
for file in index.html manifest.webmanifest service-worker.js icon.svg; do
  first=$((first + $(gzip -9n <"$site/$file" | wc -c)))
done
row "web page: bytes, gzipped as a web host sends it" "$(gzip -9n <"$page" | wc -c)" -
row "first open: bytes, page, manifest, worker and icon, gzipped" "$first" 65536
for engine in chromium firefox webkit; do
  display=()
  [[ $engine == webkit ]] && display=(xvfb-run --auto-servernum)
  read -r _ _ prompt _ blank < <("${display[@]}" node bench/web_first_prompt.mjs "$engine" "$site" \
    "$build/browser-tests/node_modules")
  row "web page: ms from opening to the first prompt, $engine" "$prompt" -
  row "blank page: ms from opening to loaded, $engine" "$blank" -
done
((failed == 0)) || echo "bench/web: a size is over its budget" >&2
exit $failed
