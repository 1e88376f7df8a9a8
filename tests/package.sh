#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what gets installed: `cmake --install` of the release build under
# DESTDIR and a prefix; then the .deb: its file list, Debian's checker
# (lintian: no error, no warning, no hardening tag), and a game played with
# the binary unpacked from it. Expects the release and package presets built.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/destdir" cmake --install build/release --prefix /opt/tw >/dev/null
(cd "$work/destdir" && find . -type f | sort) >"$work/installed"
diff -u - "$work/installed" <<'LIST'
./opt/tw/bin/tolvane-words
./opt/tw/share/man/man6/tolvane-words.6
LIST
echo "package: cmake --install puts the game in bin/ and its manual in man6/"

deb=$(echo build/package/tolvane-words_*_amd64.deb)
dpkg-deb -c "$deb" | awk '{print $1, $6}' >"$work/contents"
diff -u - "$work/contents" <<'LIST'
drwxr-xr-x ./usr/
drwxr-xr-x ./usr/games/
-rwxr-xr-x ./usr/games/tolvane-words
drwxr-xr-x ./usr/share/
drwxr-xr-x ./usr/share/doc/
drwxr-xr-x ./usr/share/doc/tolvane-words/
-rw-r--r-- ./usr/share/doc/tolvane-words/changelog.gz
-rw-r--r-- ./usr/share/doc/tolvane-words/copyright
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man6/
-rw-r--r-- ./usr/share/man/man6/tolvane-words.6.gz
LIST
dpkg-deb -f "$deb" Package Version Section Maintainer Depends

# lintian warns when run as root, on its standard error; its findings go to
# standard output.
lintian --fail-on error,warning --display-info "$deb" 2>/dev/null | tee "$work/lintian"
if grep -q 'hardening-' "$work/lintian"; then
  echo "package: lintian reports missing hardening" >&2
  exit 1
fi
echo "package: lintian passes $deb with no error, warning or hardening tag"

dpkg-deb -x "$deb" "$work/root"
tests/check_game.sh "$work/root/usr/games/tolvane-words"
tests/check_game.sh --answers-crlf "$work/root/usr/games/tolvane-words"
