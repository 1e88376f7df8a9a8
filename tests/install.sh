#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what `cmake --install` of a build puts where, under DESTDIR and a
# prefix: the game where PATH looks, its manual where man looks; then plays
# the scripted game with the installed game. BINDIR and MANDIR are the
# build's, relative to the prefix (bin and share/man unless set).
# Usage: tests/install.sh BUILD-FOLDER [BINDIR MANDIR]
set -euo pipefail
build=${1:?usage: tests/install.sh BUILD-FOLDER [BINDIR MANDIR]}
bindir=${2:-bin} mandir=${3:-share/man}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/destdir" cmake --install "$build" --prefix /opt/tw >/dev/null
(cd "$work/destdir" && find . -type f | sort) >"$work/installed"
diff -u - "$work/installed" <<LIST
./opt/tw/$bindir/tolvane-words
./opt/tw/$mandir/man6/tolvane-words.6
LIST
echo "install: cmake --install puts the game in $bindir/ and its manual in $mandir/man6/"
tests/check_game.sh "$work/destdir/opt/tw/$bindir/tolvane-words"
