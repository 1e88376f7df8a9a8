#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb and the Windows zip again, from a clone of this commit in
# another folder, and checks that they are the same bytes as the ones built
# here before. Nothing is set by hand: the times inside both come from the
# last commit. Expects the package and windows presets built and packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "reproducible: this folder has uncommitted changes; the clone would differ" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
other=$work/another/folder
git clone -q . "$other"
(
  cd "$other"
  cmake --workflow --preset package >/dev/null 2>&1
  cmake --preset windows >/dev/null && cmake --build --preset windows >/dev/null
  cpack --preset windows >/dev/null
)
failed=0
for package in build/package/tolvane-words_*_amd64.deb build/windows/tolvane-words-*.zip; do
  sha256sum "$package" "$other/$package" | sed "s|$work/||"
  cmp -s "$package" "$other/$package" || { echo "reproducible: $package differs" >&2; failed=1; }
done
exit $failed
