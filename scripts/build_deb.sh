#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages of the current commit with Debian's own tools,
# as an ordinary user: the source package with dpkg-source, then the binary
# packages of each architecture with sbuild in a minimal Debian root
# (cross-built for an architecture other than this machine's), each checked
# by lintian, and this machine's by its autopkgtests too. Leaves the .dsc,
# the .deb files, the .buildinfo and .changes files and sbuild's logs in
# OUTDIR, and fails when a build, lintian or a test fails.
# Usage: scripts/build_deb.sh [--release 12|13] [--arch ARCH]... [--no-tests] OUTDIR
#   --release   the Debian release to build for (default: 13)
#   --arch      an architecture to build for (default: amd64 and arm64)
#   --no-tests  build only, with no tests, lintian or autopkgtest: for a
#               second build of a commit whose packages were checked
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian.sh
debian_check_user build_deb
usage="usage: scripts/build_deb.sh [--release 12|13] [--arch ARCH]... [--no-tests] OUTDIR"
release=13
arches=()
tests=""
while [[ ${1:-} == --* ]]; do
  case $1 in
    --release) release=${2:?$usage}; shift ;;
    --arch) arches+=("${2:?$usage}"); shift ;;
    --no-tests) tests=--no-tests ;;
    *) echo "build_deb: unknown option $1; $usage" >&2; exit 2 ;;
  esac
  shift
done
((${#arches[@]})) || arches=("${debian_arches[@]}")
out=${1:?$usage}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The source package holds the commit, and nothing else in this folder.
name=$(dpkg-parsechangelog -S Source)_$(dpkg-parsechangelog -S Version)
git archive --prefix=source/ HEAD | tar -xf - -C "$work"
(cd "$work" && dpkg-source --build source >/dev/null)
cp "$work/$name.dsc" "$work/$name.tar.xz" "$out/"
echo "build_deb: $name.dsc, from commit $(git rev-parse --short HEAD)"

# The architectures build side by side, from one build root made first:
# much of a build is waiting for apt and dpkg.
root=$(debian_build_root "$release" "${arches[@]}")
echo "build_deb: Debian $release root $(basename "$root"), made $(date -u -r "$root" '+%Y-%m-%d %H:%M UTC')"
for arch in "${arches[@]}"; do
  (
    start=$SECONDS
    # A failed build is told from its log below, with its time.
    cd "$out" && debian_sbuild "$release" "$root" "$arch" "$name.dsc" $tests >/dev/null 2>&1 || true
    echo $((SECONDS - start)) >"$work/$arch.seconds"
  ) &
done
wait

failed=0
for arch in "${arches[@]}"; do
  log=$out/${name}_$arch.build
  if [[ ! -f $log ]]; then
    echo "build_deb: Debian $release $arch: sbuild left no log" >&2
    failed=1
    continue
  fi
  echo "build_deb: Debian $release $arch, sbuild's summary ($(cat "$work/$arch.seconds") s):"
  sed -n '/^| Summary/,/^Finished/p' "$log" |
    grep -E '^(Status|Lintian|Autopkgtest|Build Profiles|Build-Time|Distribution):' | sed 's/^/  /'
  grep -E '^[0-9]+% tests passed' "$log" | sed 's/^/  ctest: /' || true
  if [[ -z $tests ]]; then
    echo "  lintian:"
    sed -n '/^Running lintian/,/^+---/p' "$log" | grep -vE '^(Running lintian|\+---|$)' | sed 's/^/    /' || true
  fi
  sed -n '/^autopkgtest .*@@@@ summary/,$p' "$log" | grep -E '^[a-z0-9.+-]+ +(PASS|FAIL|SKIP|FLAKY)' |
    sed 's/^/  autopkgtest: /' || true
  summary=$(sed -n '/^| Summary/,/^Finished/p' "$log")
  want=("Status: successful")
  [[ -n $tests ]] || want+=("Lintian: pass")
  [[ -n $tests || $arch != "$(dpkg --print-architecture)" ]] || want+=("Autopkgtest: pass")
  for line in "${want[@]}"; do
    grep -qx "$line" <<<"$summary" ||
      { echo "build_deb: Debian $release $arch: no '$line'; see $log" >&2; failed=1; }
  done
done
exit $failed
