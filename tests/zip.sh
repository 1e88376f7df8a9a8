#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a zip that a preset packed: one folder, its files with the modes
# and the owner (root) that every archive gives them, and then what it
# holds at work:
#   windows  a scripted game and the line ends through a pipe, under Wine,
#            with the .exe unpacked from it;
#   web      the site that the browser tests played and served (the page,
#            its manifest, icons, service worker and release.json), its
#            document (which the README links to), the licences of what
#            emscripten put inside the page, the source maps of its
#            scripts, each naming the sources it holds, and the command of
#            doc/web-page.md that serves it on localhost.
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
-rw-r--r-- 0/0 $folder/manifest.webmanifest
-rw-r--r-- 0/0 $folder/service-worker.js
-rw-r--r-- 0/0 $folder/release.json
-rw-r--r-- 0/0 $folder/icon.svg
-rw-r--r-- 0/0 $folder/icon-192.png
-rw-r--r-- 0/0 $folder/icon-512.png
-rw-r--r-- 0/0 $folder/icon-maskable-512.png
drwxr-xr-x 0/0 $folder/doc/
-rw-r--r-- 0/0 $folder/doc/web-page.md
drwxr-xr-x 0/0 $folder/licences/
-rw-r--r-- 0/0 $folder/licences/emscripten.txt
drwxr-xr-x 0/0 $folder/source-maps/
-rw-r--r-- 0/0 $folder/source-maps/started.js.map
-rw-r--r-- 0/0 $folder/source-maps/game.js.map
-rw-r--r-- 0/0 $folder/source-maps/tolvane-words.js.map" ;;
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
  # The site that the browser tests played and served, file for file.
  for file in "$build"/web/site/*; do
    cmp "$unpacked/$(basename "$file")" "$file"
  done
  # Emscripten's runtime and its allocator (emmalloc, under emscripten's
  # own licence), and what it compiles into the game: musl (the C
  # library), libc++ and libc++abi and compiler-rt, each with its licence.
  licences=$unpacked/licences/emscripten.txt
  for part in 'Emscripten Authors' 'system/lib/libc/musl/\*' 'system/lib/libcxx/\*' \
              'system/lib/libcxxabi/\*' 'system/lib/compiler-rt/\*' \
              'License: Expat' 'University of Illinois' 'License: Apache-2.0 with LLVM exception'; do
    grep -q "$part" "$licences" || { echo "zip: $licences does not name $part" >&2; exit 1; }
  done
  # The scripts' source maps: the page's own names each of its modules,
  # and each map holds the text of every source of web/ that it names.
  node - "$unpacked/source-maps" <<'CHECK'
const { readdirSync, readFileSync } = require("node:fs");
const path = require("node:path");
const folder = process.argv[2];
const named = new Set();
for (const file of readdirSync(folder)) {
  const map = JSON.parse(readFileSync(path.join(folder, file), "utf8"));
  map.sources.forEach((source, i) => {
    named.add(source);
    let text = null;
    try { text = readFileSync(path.join("web", source), "utf8"); } catch { return; }
    if (map.sourcesContent?.[i] !== text) throw new Error(`zip: ${file} does not hold the text of web/${source}`);
  });
}
for (const module of readdirSync("web/script")) {
  if (!named.has(`script/${module}`)) throw new Error(`zip: no source map names web/script/${module}`);
}
CHECK
  echo "zip: $zip holds the site that was tested, its licence, its README and document, the licences inside the page," \
    "and its scripts' source maps"
  # doc/web-page.md's command serves the unpacked folder on localhost (on a port
  # free here, not its own): the page, as it is, and its manifest.
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  version=${folder#tolvane-words-}
  source .ci/lists.sh
  serve=$(sed "s/VERSION/${version%-web}/; s/ 8000\$/ $port/" <<<"${ci_commands[serve]}")
  (cd "$work" && exec bash -c "$serve") >"$work/serve.log" 2>&1 &
  server=$!
  fetch() {
    python3 -c 'import sys, urllib.request; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())' "$1"
  }
  for _ in $(seq 100); do fetch "http://127.0.0.1:$port/" >"$work/served.html" 2>/dev/null && break; sleep 0.1; done
  served=ok
  cmp -s "$work/served.html" "$unpacked/index.html" || served="not the page"
  fetch "http://127.0.0.1:$port/manifest.webmanifest" | cmp -s - "$unpacked/manifest.webmanifest" || served="not the manifest"
  kill "$server"
  [[ $served == ok ]] || { echo "zip: doc/web-page.md's command ($serve) served $served" >&2; cat "$work/serve.log" >&2; exit 1; }
  echo "zip: doc/web-page.md's command serves the site: $serve"
fi
