#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages of this commit as Debian builds them, in a
# fresh Debian root (scripts/debian_root.sh) that holds only a clone of it,
# and copies the .deb files, .buildinfo and .changes to OUTDIR. For another
# architecture than this machine's, they are cross-built in the root, which
# is thrown away with whatever it installed. Needs root and debootstrap.
# Usage: scripts/build_deb.sh [--release RELEASE] [--arch ARCH] OUTDIR
#   RELEASE  the Debian release to build for (default: trixie, Debian 13)
#   ARCH     the Debian architecture to build for (default: this machine's)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian_root.sh
release=trixie
arch=$(dpkg --print-architecture)
while [[ ${1:-} == --* ]]; do
  case $1 in
    --release) release=$2 ;;
    --arch) arch=$2 ;;
    *) echo "build_deb: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
out=${1:?usage: scripts/build_deb.sh [--release RELEASE] [--arch ARCH] OUTDIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)

root=$(mktemp -d /var/tmp/tolvane-deb.XXXXXX)
trap 'root_remove "$root"' EXIT
rmdir "$root"
root_fresh "$release" "$root"
git clone -q . "$root/build/tolvane-words"
start=$SECONDS
root_build_deb "$root" /build/tolvane-words "$arch" >"$root.log" 2>&1 ||
  { tail -n 40 "$root.log" >&2; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
cp "$root"/build/*.deb "$root"/build/*.buildinfo "$root"/build/*.changes "$out/"
echo "build_deb: $release $arch packages built in $((SECONDS - start)) s:"
(cd "$root/build" && ls -1 ./*.deb ./*.changes | sed 's|^\./|  |')
