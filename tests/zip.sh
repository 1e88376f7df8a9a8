#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Windows zip: its file list, then a scripted game and the line
# ends through a pipe, under Wine, with the .exe unpacked from it. Expects
# the windows preset built and packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
zip=$(echo build/presets/windows/tolvane-words-*-windows-x86_64.zip)
folder=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unzip -Z "$zip" | awk '$1 ~ /^[d-]r/ {print $1, $NF}' | sort -k 2 >"$work/list"
diff -u - "$work/list" <<LIST
drwxr-xr-x $folder/
-rw-r--r-- $folder/LICENSE
-rw-r--r-- $folder/README.md
-rwxr-xr-x $folder/tolvane-words.exe
-rw-r--r-- $folder/tolvane-words.txt
LIST
unzip -q "$zip" -d "$work"
grep -q '^NAME' "$work/$folder/tolvane-words.txt"
echo "zip: $zip holds the game, its licence, its README and its manual"
export WINEDEBUG=-all
tests/check_game.sh --answers-crlf --output-crlf wine "$work/$folder/tolvane-words.exe"
tests/check_line_ends.sh --output-crlf wine "$work/$folder/tolvane-words.exe"
