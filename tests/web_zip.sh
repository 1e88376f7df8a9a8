#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the web zip: one folder holding the page, the README, the licence
# and those of the libraries the page holds, with the modes that the
# archives give everywhere; and its page the very one the browser tests
# played. Expects the web preset built and packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/presets/web
zip=$(echo "$build"/tolvane-words-*-web.zip)
folder=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unzip -Z "$zip" | awk '$1 ~ /^[d-]r/ {print $1, $NF}' | sort -k 2 >"$work/list"
diff -u - "$work/list" <<LIST
drwxr-xr-x $folder/
-rw-r--r-- $folder/LICENSE
-rw-r--r-- $folder/README.md
-rw-r--r-- $folder/index.html
drwxr-xr-x $folder/licences/
-rw-r--r-- $folder/licences/xterm-addon-fit.txt
-rw-r--r-- $folder/licences/xterm-pty.txt
-rw-r--r-- $folder/licences/xterm.js.txt
LIST
unzip -q "$zip" -d "$work"
cmp "$work/$folder/index.html" "$build/web/index.html"
for licence in "$work/$folder"/licences/*; do
  grep -q 'Permission is hereby granted' "$licence" || { echo "web_zip: $licence is no MIT licence" >&2; exit 1; }
done
echo "web_zip: $(basename "$zip") holds the page that was tested, its README, and the licences"
