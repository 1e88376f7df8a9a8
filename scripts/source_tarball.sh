#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs the sources of the current commit as the release's source tarball,
# tolvane-words-VERSION.tar.gz in OUTDIR: every entry with the release's
# time (from debian/changelog), root's, and its mode whatever the umask, so
# that the same commit gives the same bytes. Prints the tarball's path.
# Usage: scripts/source_tarball.sh OUTDIR
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/source_tarball.sh OUTDIR}
version=$(dpkg-parsechangelog -S Version)
epoch=$(dpkg-parsechangelog -S Timestamp)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git archive --prefix="tolvane-words-$version/" HEAD | tar -xf - -C "$work"
mkdir -p "$out"
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --mode=u+w,go-w,a+rX \
  --format=gnu -C "$work" -cf - "tolvane-words-$version" | gzip -9n >"$out/tolvane-words-$version.tar.gz"
echo "$out/tolvane-words-$version.tar.gz"
