#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what the repository tracks: no binary file and nothing larger than
# 100 KB, but for the fixtures meant to be so, listed below. A package, a
# build or a fuzzer's finding committed by mistake fails here.
# Usage: tests/tracked_files.sh
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "tracked_files: not a git checkout, so nothing is tracked"; exit 77; }
# The fuzzer's seed inputs: bytes that choose the draw and the time, then
# answers with odd bytes in them.
intended=('tests/fuzz/corpus/*')
largest=$((100 * 1024))

failed=0
while IFS= read -r -d '' path; do
  for pattern in "${intended[@]}"; do
    # shellcheck disable=SC2053  # the pattern is a glob
    [[ $path == $pattern ]] && continue 2
  done
  size=$(stat -c %s "$path")
  if ((size > largest)); then
    echo "tracked_files: $path is $size bytes, more than $largest" >&2
    failed=1
  fi
  if [[ $(file -b --mime-encoding "$path") == binary ]]; then
    echo "tracked_files: $path is a binary file" >&2
    failed=1
  fi
done < <(git ls-files -z)
((failed)) || echo "tracked_files: $(git ls-files | wc -l) files, none binary or over $largest bytes but the fixtures"
exit $failed
