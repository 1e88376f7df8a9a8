#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# After every other check: nothing that a command left in the tree is
# outside what .gitignore names. The documents' in-tree Debian build
# (.ci/lists.sh's debian-build) is run here too, in a clone, since no other
# check runs it, and must leave nothing either. Outside a git checkout
# there is no tree to check: status 77.
# Usage: tests/clean_tree.sh
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --git-dir >/dev/null 2>&1 || { echo "clean_tree: skipped: not a git checkout"; exit 77; }
source .ci/lists.sh
left=$(git status --porcelain --ignore-submodules)
[[ -z $left ]] || { echo "clean_tree: left in the tree, and not ignored:" >&2; echo "$left" >&2; exit 1; }
mkdir -p build
clone=$(mktemp -d "$PWD/build/in-tree.XXXXXX")
trap 'rm -rf "$clone"' EXIT
git clone -q "$PWD" "$clone/tolvane-words"
(cd "$clone/tolvane-words" && bash -c "${ci_commands[debian-build]}") >"$clone/log" 2>&1 ||
  { tail -n 30 "$clone/log" >&2; exit 1; }
left=$(git -C "$clone/tolvane-words" status --porcelain --ignore-submodules)
[[ -z $left ]] || { echo "clean_tree: the documents' dpkg-buildpackage left, and not ignored:" >&2; echo "$left" >&2; exit 1; }
echo "clean_tree: nothing left outside .gitignore, by the checks or by the documents' dpkg-buildpackage"
