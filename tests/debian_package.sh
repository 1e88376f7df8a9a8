#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian packages of the current commit as Debian's tools check
# them, as an ordinary user (scripts/debian.sh says what that needs):
#   - Debian 13: scripts/build_deb.sh builds the source package and the
#     amd64 and arm64 packages (arm64 cross-built), with lintian and the
#     autopkgtests; then the fields and files of each .deb;
#   - Debian 12: the same debian/ builds there, for this machine, its tests
#     and lintian passing;
#   - reprotest, in a fresh copy of the Debian 13 build root: the package
#     built twice, varying what one builder's machine varies from another's,
#     to the same bytes; on a difference, diffoscope's report says where.
# Usage: tests/debian_package.sh OUTDIR   (the packages are left there)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian.sh
out=${1:?usage: tests/debian_package.sh OUTDIR}
mkdir -p "$out/13" "$out/12"
native=$(dpkg --print-architecture)
version=$(dpkg-parsechangelog -S Version)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The builds and reprotest run side by side, each from a root made first:
# much of each is waiting for apt and dpkg. Their reports follow in turn.
debian_build_root 13 >/dev/null
debian_build_root 12 "$native" >/dev/null
scripts/build_deb.sh "$out/13" >"$work/13.log" 2>&1 &
debian13=$!
scripts/build_deb.sh --release 12 --arch "$native" "$out/12" >"$work/12.log" 2>&1 &
debian12=$!
# reprotest varies all it knows how to but two things. The order of files
# in folders needs a FUSE device, which a user namespace's root has not.
# A second user's dpkg-genbuildinfo may not put its .buildinfo beside the
# build there ("Operation not permitted"). The host name changes through
# sudo, since the root, entered by chroot, may make no user namespace of
# its own. The tests run in every other build; here only the bytes count.
run_reprotest() {
  git archive --prefix=source/ HEAD | tar -xf - -C "$work"
  debian_in_root 13 "$(debian_build_root 13)" '
    set -e
    export DEBIAN_FRONTEND=noninteractive USER=root LOGNAME=root
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends reprotest diffoscope-minimal faketime locales-all sudo >/dev/null
    cd source
    apt-get build-dep -y -qq ./ >/dev/null
    DEB_BUILD_OPTIONS=nocheck reprotest --verbosity=1 --min-cpus=2 \
      --vary=-fileordering,-user_group,domain_host.use_sudo=1 \
      . "../*.deb" -- null' "$work/source"
}
start=$SECONDS
status=0
run_reprotest >"$work/reprotest.log" 2>&1 || status=$?
reprotest_seconds=$((SECONDS - start))

failed=0
wait $debian13 || failed=1
cat "$work/13.log"
wait $debian12 || failed=1
cat "$work/12.log"
((failed == 0)) || { echo "debian_package: a package build failed" >&2; exit 1; }

# Each package: the game in /usr/games, its manual, changelog and copyright.
for arch in amd64 arm64; do
  deb=$out/13/tolvane-words_${version}_$arch.deb
  dpkg-deb -I "$deb" | sed -n '/^ Package:/,$p'
  dpkg-deb -c "$deb" | awk '{print $1, $6}' | diff -u - <(cat <<'LIST'
drwxr-xr-x ./
drwxr-xr-x ./usr/
drwxr-xr-x ./usr/games/
-rwxr-xr-x ./usr/games/tolvane-words
drwxr-xr-x ./usr/share/
drwxr-xr-x ./usr/share/doc/
drwxr-xr-x ./usr/share/doc/tolvane-words/
-rw-r--r-- ./usr/share/doc/tolvane-words/changelog.gz
-rw-r--r-- ./usr/share/doc/tolvane-words/copyright
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man6/
-rw-r--r-- ./usr/share/man/man6/tolvane-words.6.gz
LIST
  )
  echo "debian_package: $(basename "$deb") holds the game, its manual, changelog and copyright"
done

grep -E '^INFO:reprotest:build "|^INFO:reprotest.build:.*variation:|^Reproduction|^No differences' \
  "$work/reprotest.log" | awk '!seen[$0]++' || true
if ((status)); then
  # The differences, where the builds ended; else each build's end, the
  # varied one's output included, above reprotest's own command.
  sed -n '/^--- /,$p' "$work/reprotest.log" | head -n 300 >&2
  tail -n 150 "$work/reprotest.log" >&2
  echo "debian_package: reprotest failed (status $status)" >&2
  exit 1
fi
echo "debian_package: reprotest built the same bytes twice, in $reprotest_seconds s"
