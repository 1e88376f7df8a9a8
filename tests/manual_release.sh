#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the manual page carries the release that debian/changelog
# gives first: its version, and its date, or SOURCE_DATE_EPOCH's when that
# is set (as dpkg sets it). Configures the sources twice in a scratch
# folder, without and with SOURCE_DATE_EPOCH.
# Usage: tests/manual_release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -S Version)

# check EPOCH: the page's .TH line, configured with that SOURCE_DATE_EPOCH
# (none when empty), must give the version and that day.
check() {
  local date
  rm -rf "$work/build"
  if [[ -n $1 ]]; then
    SOURCE_DATE_EPOCH=$1 cmake -S . -B "$work/build" -D BUILD_TESTING=OFF >/dev/null
    date=$(date -u -d "@$1" +%F)
  else
    env -u SOURCE_DATE_EPOCH cmake -S . -B "$work/build" -D BUILD_TESTING=OFF >/dev/null
    date=$(date -u -d "@$(dpkg-parsechangelog -S Timestamp)" +%F)
  fi
  local expected=".TH TOLVANE-WORDS 6 $date \"tolvane-words $version\" \"Games Manual\""
  local actual
  actual=$(grep '^\.TH ' "$work/build/tolvane-words.6")
  if [[ $actual != "$expected" ]]; then
    echo "manual_release: the manual has '$actual', expected '$expected'" >&2
    exit 1
  fi
  echo "manual_release: the manual is of version $version, dated $date"
}
check ''
check 31536000
