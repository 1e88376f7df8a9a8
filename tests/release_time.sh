#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a build carries the release that debian/changelog gives
# first, and its time, as dpkg reads them: the manual's version and date,
# and the time cpack stamps in the archives. For several entries' dates
# (time zones, leap days, ends of years), and with SOURCE_DATE_EPOCH set,
# as dpkg sets it. Configures copies of the sources in a scratch folder.
# Usage: tests/release_time.sh
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "release_time: not a git checkout, so no list of the sources to configure"; exit 77; }
command -v dpkg-parsechangelog >/dev/null ||
  { echo "release_time: no dpkg-parsechangelog here (dpkg-dev), which reads the release as dpkg does"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources=$work/tolvane-words
mkdir "$sources"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$sources"
version=$(dpkg-parsechangelog -S Version)

# check DATE [EPOCH]: the changelog's first entry dated DATE, configured
# with SOURCE_DATE_EPOCH=EPOCH when given.
check() {
  sed -i "0,/^ -- /s/^\( -- [^>]*>  \).*/\1$1/" "$sources/debian/changelog"
  local epoch=${2:-$(cd "$sources" && dpkg-parsechangelog -S Timestamp)}
  rm -rf "$work/build"
  if [[ -n ${2:-} ]]; then
    SOURCE_DATE_EPOCH=$2 cmake -S "$sources" -B "$work/build" -D BUILD_TESTING=OFF >/dev/null
  else
    env -u SOURCE_DATE_EPOCH cmake -S "$sources" -B "$work/build" -D BUILD_TESTING=OFF >/dev/null
  fi
  local expected=".TH TOLVANE-WORDS 6 $(date -u -d "@$epoch" +%F) \"tolvane-words $version\" \"Games Manual\""
  local manual archives
  manual=$(grep '^\.TH ' "$work/build/tolvane-words.6")
  archives=$(sed -n 's/.*SOURCE_DATE_EPOCH} "\([0-9]*\)".*/\1/p' "$work/build/cpack-options.cmake")
  if [[ $manual != "$expected" || $archives != "$epoch" ]]; then
    echo "release_time: '$1' ${2:+(SOURCE_DATE_EPOCH $2) }gives the manual '$manual'" \
      "and the archives $archives; expected '$expected' and $epoch" >&2
    exit 1
  fi
  echo "release_time: '$1' ${2:+(SOURCE_DATE_EPOCH $2) }gives $epoch, dated $(date -u -d "@$epoch" +%F)"
}
check "$(sed -n 's/^ -- [^>]*>  //p' debian/changelog | head -n 1)"
check "Mon, 01 Jan 2024 00:00:00 +0000"
check "Thu, 29 Feb 2024 23:59:59 +0100"
check "Sat, 01 Mar 2025 05:30:00 -0830"
check "Tue, 31 Dec 2030 12:00:00 +1400"
check "Thu, 1 Feb 2001 01:02:03 +0000"
check "Tue, 15 Dec 2026 12:00:00 +0000" 31536000
