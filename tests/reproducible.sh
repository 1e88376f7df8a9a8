#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release (scripts/release.sh) from clones of this commit in two
# different folders, and checks that both give the same SHA256SUMS, and
# that each file is what its SHA256SUMS says. Nothing is set by hand: the
# times inside the files come from debian/changelog.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "reproducible: this folder has uncommitted changes; the clones would differ" >&2
  exit 1
fi
work=$(mktemp -d /var/tmp/tolvane-release.XXXXXX)
trap 'rm -rf "$work"' EXIT
folders=(first/tolvane-words another/folder/tolvane-words)
for folder in "${folders[@]}"; do
  git clone -q "$PWD" "$work/$folder"
done
for folder in "${folders[@]}"; do
  start=$SECONDS
  (cd "$work/$folder" && scripts/release.sh >"$work/release.log" 2>&1) ||
    { tail -n 40 "$work/release.log" >&2; exit 1; }
  (cd "$work/$folder/dist" && sha256sum --check --quiet SHA256SUMS)
  echo "reproducible: released from $folder in $((SECONDS - start)) s"
done
ls -l "$work/first/tolvane-words/dist"
cat "$work/first/tolvane-words/dist/SHA256SUMS"
if ! diff -u "$work"/{first,another/folder}/tolvane-words/dist/SHA256SUMS; then
  echo "reproducible: the two releases differ" >&2
  exit 1
fi
echo "reproducible: the same SHA256SUMS from both folders"
