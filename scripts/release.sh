#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every release file of the current commit into dist/, made afresh:
#   tolvane-words-VERSION.tar.gz                 the sources (git archive)
#   tolvane-words-VERSION-linux-x86_64.tar.gz    static game, for any x86-64 Linux
#   tolvane-words-VERSION-linux-aarch64.tar.gz   static game, for any aarch64 Linux
#   tolvane-words-VERSION-windows-x86_64.zip     the game for Windows
#   tolvane-words_VERSION_amd64.deb, _arm64.deb  the Debian 13 packages
#   SHA256SUMS                                   for sha256sum -c
# Each build runs its tests on the way (the aarch64 and Windows ones under
# qemu and Wine); the Debian packages are built in fresh Debian roots, as
# scripts/build_deb.sh does. The same commit gives the same files.
# Needs what the linux-amd64, linux-arm64 and windows presets need, and
# root and debootstrap for the Debian packages.
# Usage: scripts/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "release: this folder has uncommitted changes; a release is made from a commit" >&2
  exit 1
fi
version=$(sed -n '1s/^tolvane-words (\([^)]*\)).*/\1/p' debian/changelog)
rm -rf dist build/debs
mkdir -p dist build/debs

git archive --format=tar.gz --prefix="tolvane-words-$version/" \
  -o "dist/tolvane-words-$version.tar.gz" HEAD
for made in linux-amd64:linux-x86_64.tar.gz linux-arm64:linux-aarch64.tar.gz \
            windows:windows-x86_64.zip; do
  preset=${made%%:*}
  echo "release: cmake --workflow --preset $preset"
  log=$(cmake --workflow --preset "$preset" --fresh 2>&1) || { echo "$log" >&2; exit 1; }
  cp "build/$preset/tolvane-words-$version-${made#*:}" dist/
done
for arch in amd64 arm64; do
  scripts/build_deb.sh --arch "$arch" build/debs
  cp "build/debs/tolvane-words_${version}_$arch.deb" dist/
done
(cd dist && sha256sum -- * >SHA256SUMS)
echo "release: dist/ holds $(($(ls dist | wc -l) - 1)) files and SHA256SUMS:"
cat dist/SHA256SUMS
