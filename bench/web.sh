#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the web page (the web preset's): the zip's size, the page alone
# gzipped, and everything a first visit fetches from a web host, against
# their budgets; and, for information, the time from
# opening the page to the first prompt in each engine (web_first_prompt.mjs),
# beside the time to open a blank page in the same engine, and a long
# sitting's speed at its first and last rounds (long_sitting.mjs). Ends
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

source bench/row.sh
printf '%-66s %10s   %s\n' "figure" "measured" "budget"
row "web zip: bytes" "$(stat -c %s "$zip")" 130000
# What the page alone is, gzipped as a web host sends it: all that the
# first prompt needs. The budgets of this and of the first visit are what
# they measure, with a little to spare, so that nothing makes the page
# heavier unseen.
gzipped() {
  if [[ $1 == *.png ]]; then stat -c %s "$1"; else gzip -9n <"$1" | wc -c; fi
}
row "web page: bytes, gzipped as a web host sends it" "$(gzipped "$site/index.html")" 28000
# Everything a first visit from a web host fetches: the page and what it
# links (its manifest and icon), the service worker, and what the worker
# fetches as it installs, past the browser's cache: the page, the manifest
# and every icon again. Each file gzipped as a host sends it, but the
# PNGs, which are compressed already.
first=0
for file in index.html manifest.webmanifest icon.svg service-worker.js; do
  first=$((first + $(gzipped "$site/$file")))
done
# The worker's files, as release.json names them.
kept=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1])).files.join("\n"))' \
  "$site/release.json")
[[ -n $kept ]] || { echo "bench/web: $site/release.json names no file for the worker to keep" >&2; exit 1; }
for file in $kept; do
  [[ $file == ./ ]] && file=index.html
  first=$((first + $(gzipped "$site/$file")))
done
row "first visit from a web host: bytes, the worker's install included" "$first" 90000
# WebKit's window on a display of its own, as in the browser cases.
xvfb=(tests/browser/display.sh)
for engine in chromium firefox webkit; do
  display=()
  [[ $engine == webkit ]] && display=("${xvfb[@]}")
  read -r _ _ prompt _ blank < <("${display[@]}" node bench/web_first_prompt.mjs "$engine" "$site" \
    "$build/browser-tests/node_modules")
  row "web page: ms from opening to the first prompt, $engine" "$prompt" -
  row "blank page: ms from opening to loaded, $engine" "$blank" -
done
# A long sitting, for information: a thousand rounds, eight times what the
# transcript's scrollback holds (long_sitting.mjs plays 10,000 unless
# told, some minutes in each engine).
for engine in chromium firefox webkit; do
  display=()
  [[ $engine == webkit ]] && display=("${xvfb[@]}")
  echo "long sitting: $("${display[@]}" node bench/long_sitting.mjs "$engine" "$site" "$build/browser-tests/node_modules" 1000)"
done
((failed == 0)) || echo "bench/web: a size is over its budget" >&2
exit $failed
