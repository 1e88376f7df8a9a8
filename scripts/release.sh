#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every release file of the current commit into dist/, made afresh:
#   tolvane-words-VERSION.tar.gz                 the sources
#   tolvane-words-VERSION-linux-x86_64.tar.gz    static game, for any x86-64 Linux
#   tolvane-words-VERSION-linux-aarch64.tar.gz   static game, for any aarch64 Linux
#   tolvane-words-VERSION-windows-x86_64.zip     the game for Windows
#   tolvane-words-VERSION-web.zip                the game as a web page
#   tolvane-words_VERSION_amd64.deb, _arm64.deb  the Debian 13 packages
#   SHA256SUMS                                   for sha256sum -c
# Each build runs its tests on the way (the aarch64 and Windows ones under
# qemu and Wine, the web page's in three browser engines); the Debian
# packages are scripts/build_deb.sh's. Every file carries the time of the
# release's entry in debian/changelog, so the same commit gives the same
# files. Needs what the linux-amd64, linux-arm64, windows and web presets
# need and what scripts/build_deb.sh needs; runs as an ordinary user.
# Usage: scripts/release.sh [--no-tests]
#   --no-tests  build only, with no tests: for a second build of a commit
#               whose files were built and tested (CI compares the two)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian.sh
# The Debian packages come last, but what they need is checked first.
debian_check_user release
tests=""
case ${1:-} in
  "") ;;
  --no-tests) tests=--no-tests ;;
  *) echo "usage: scripts/release.sh [--no-tests]" >&2; exit 2 ;;
esac
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "release: this folder has uncommitted changes; a release is made from a commit" >&2
  exit 1
fi
version=$(dpkg-parsechangelog -S Version)
rm -rf dist build/debs
mkdir -p dist build/debs

scripts/source_tarball.sh dist >/dev/null
for made in linux-amd64:linux-x86_64.tar.gz linux-arm64:linux-aarch64.tar.gz \
            windows:windows-x86_64.zip web:web.zip; do
  preset=${made%%:*}
  if [[ -z $tests ]]; then
    echo "release: cmake --workflow --preset $preset"
    log=$(cmake --workflow --preset "$preset" --fresh 2>&1) || { echo "$log" >&2; exit 1; }
  else
    echo "release: the $preset preset, without its tests"
    log=$({ cmake --preset "$preset" --fresh -D BUILD_TESTING=OFF && cmake --build --preset "$preset" &&
      cpack --preset "$preset"; } 2>&1) || { echo "$log" >&2; exit 1; }
  fi
  cp "build/presets/$preset/tolvane-words-$version-${made#*:}" dist/
done
scripts/build_deb.sh $tests build/debs
cp build/debs/tolvane-words_"$version"_{amd64,arm64}.deb dist/
(cd dist && sha256sum -- * >SHA256SUMS)
echo "release: dist/ holds $(($(ls dist | wc -l) - 1)) files and SHA256SUMS:"
cat dist/SHA256SUMS
