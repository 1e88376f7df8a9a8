#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a zip that a preset packed: one folder, its files with the modes
# and the owner (root) that every archive gives them, and then what it
# holds at work:
#   windows  a scripted game and the line ends through a pipe, under Wine,
#            with the .exe unpacked from it;
#   web      the page that the browser tests played, and the licences of
#            what emscripten put inside it.
# Usage: tests/zip.sh windows|web   (after the preset's workflow)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: tests/zip.sh windows|web}
build=build/presets/$kind
zip=$(echo "$build"/tolvane-words-*.zip)
folder=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $kind in
  windows) listed="-rwxr-xr-x 0/0 $folder/tolvane-words.exe
-rw-r--r-- 0/0 $folder/tolvane-words.txt" ;;
  web) listed="-rw-r--r-- 0/0 $folder/index.html
drwxr-xr-x 0/0 $folder/licences/
-rw-r--r-- 0/0 $folder/licences/emscripten.txt" ;;
  *) echo "zip: no zip of kind $kind" >&2; exit 2 ;;
esac
# Each entry with its mode and its owner's user and group ids: root's.
bsdtar -tvf "$zip" | awk '{print $1, $3 "/" $4, $NF}' | sort -k 3 >"$work/list"
diff -u <(sort -k 3 <<LIST
drwxr-xr-x 0/0 $folder/
-rw-r--r-- 0/0 $folder/LICENSE
-rw-r--r-- 0/0 $folder/README.md
$listed
LIST
) "$work/list"
unzip -q "$zip" -d "$work"
unpacked=$work/$folder

if [[ $kind == windows ]]; then
  grep -q '^NAME' "$unpacked/tolvane-words.txt"
  echo "zip: $zip holds the game, its licence, its README and its manual"
  export WINEDEBUG=-all
  tests/check_game.sh --answers-crlf --output-crlf wine "$unpacked/tolvane-words.exe"
  tests/check_line_ends.sh --output-crlf wine "$unpacked/tolvane-words.exe"
else
  cmp "$unpacked/index.html" "$build/web/index.html"
  # Emscripten's runtime, and what it compiles into the game: musl (the C
  # library), libc++ and libc++abi, compiler-rt and dlmalloc, each with
  # its licence.
  licences=$unpacked/licences/emscripten.txt
  for part in 'Emscripten Authors' 'system/lib/libc/musl/\*' 'system/lib/libcxx/\*' \
              'system/lib/libcxxabi/\*' 'system/lib/compiler-rt/\*' 'system/lib/dlmalloc.c' \
              'License: Expat' 'University of Illinois' 'License: Apache-2.0 with LLVM exception'; do
    grep -q "$part" "$licences" || { echo "zip: $licences does not name $part" >&2; exit 1; }
  done
  echo "zip: $zip holds the page that was tested, its licence, its README and the licences inside it"
fi
