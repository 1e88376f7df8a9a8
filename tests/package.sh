#!/usr/bin/env bash
# Checks what gets installed: `cmake --install` under DESTDIR and a prefix,
# then the .deb's file list, and a game played with the binary unpacked
# from it. Expects the release preset built and the package preset run.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/destdir" cmake --install build/release --prefix /opt/tw >/dev/null
for file in opt/tw/games/tolvane-words opt/tw/share/man/man6/tolvane-words.6; do
  [[ -f $work/destdir/$file ]] || { echo "package: install left out $file" >&2; exit 1; }
done

deb=$(echo build/package/tolvane-words_*_amd64.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
diff -u - "$work/contents" <<'LIST'
./usr/
./usr/games/
./usr/games/tolvane-words
./usr/share/
./usr/share/man/
./usr/share/man/man6/
./usr/share/man/man6/tolvane-words.6
LIST
dpkg-deb -f "$deb" Package Version Section Maintainer Depends

dpkg-deb -x "$deb" "$work/root"
tests/check_game.sh "$work/root/usr/games/tolvane-words"
tests/check_game.sh --answers-crlf "$work/root/usr/games/tolvane-words"
