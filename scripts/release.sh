#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every release file of the current commit into dist/, made afresh,
# with SHA256SUMS: the sources, each preset's download (the static games
# for x86-64 and aarch64 Linux, the Windows zip, the web page's zip) and
# the Debian 13 packages. --names prints the files' names, as the list
# below gives them. Each build runs its tests on the way (the aarch64 and
# Windows ones under qemu and Wine, the web page's in three browser
# engines); the Debian packages are scripts/build_deb.sh's. Every file
# carries the time of the release's entry in debian/changelog, so the same
# commit gives the same files. Needs what the linux-amd64, linux-arm64,
# windows and web presets need and what scripts/build_deb.sh needs; runs
# as an ordinary user.
# Usage: scripts/release.sh [--no-tests | --names]
#   --no-tests  build only, with no tests: for a second build of a commit
#               whose files were built and tested (CI compares the two)
#   --names     print the names of the release's files, and build nothing
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian.sh
# The Debian packages come last, but what they need is checked first.
[[ ${1:-} == --names ]] || debian_check_user release
tests=""
case ${1:-} in
  "" | --names) ;;
  --no-tests) tests=--no-tests ;;
  *) echo "usage: scripts/release.sh [--no-tests | --names]" >&2; exit 2 ;;
esac

# The release's files: the source tarball, then what each preset packs (its
# name's end after the version), then the Debian packages.
version=$(debian_version)
source_tarball=tolvane-words-$version.tar.gz
presets=(linux-amd64:linux-x86_64.tar.gz linux-arm64:linux-aarch64.tar.gz
         windows:windows-x86_64.zip web:web.zip)
debs=()
for arch in "${debian_arches[@]}"; do debs+=("tolvane-words_${version}_$arch.deb"); done
if [[ ${1:-} == --names ]]; then
  echo "$source_tarball"
  for made in "${presets[@]}"; do echo "tolvane-words-$version-${made#*:}"; done
  printf '%s\n' "${debs[@]}"
  exit 0
fi

if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "release: this folder has uncommitted changes; a release is made from a commit" >&2
  exit 1
fi
rm -rf dist build/debs
mkdir -p dist build/debs

scripts/source_tarball.sh dist >/dev/null
for made in "${presets[@]}"; do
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
for deb in "${debs[@]}"; do cp "build/debs/$deb" dist/; done
(cd dist && sha256sum -- * >SHA256SUMS)
echo "release: dist/ holds $(($(ls dist | wc -l) - 1)) files and SHA256SUMS:"
cat dist/SHA256SUMS
