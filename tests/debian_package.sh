#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and checks the Debian packages as Debian would, each in a fresh
# Debian root that holds only clones of this commit (scripts/debian_root.sh):
#   - Debian 13, amd64: built twice, from clones in two different folders,
#     to the same bytes; lintian finds no error or warning (its pedantic
#     findings are printed); autopkgtest plays the installed game. The
#     root has no pseudo-terminals, as on some build servers: the tests
#     that need one skip.
#   - Debian 13, arm64: cross-built, and lintian-clean.
#   - Debian 12, amd64: built, its tests passing.
# Needs root and debootstrap.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian_root.sh
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "debian_package: this folder has uncommitted changes; the clones would differ" >&2
  exit 1
fi
work=$(mktemp -d /var/tmp/tolvane-debian.XXXXXX)
roots=()
cleanup() {
  for root in "${roots[@]}"; do root_remove "$root"; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

native=$(dpkg --print-architecture)
# build NAME RELEASE ARCH FOLDER...: a fresh root, a clone of this commit in
# each folder, and the packages built in each. Shows the end of the log
# when a build fails.
build() {
  local name=$1 release=$2 arch=$3 folder start
  shift 3
  roots+=("$work/$name")
  root_fresh "$release" "$work/$name"
  for folder in "$@"; do
    git clone -q . "$work/$name$folder"
    start=$SECONDS
    root_build_deb "$work/$name" "$folder" "$arch" >"$work/$name.log" 2>&1 ||
      { tail -n 40 "$work/$name.log" >&2; return 1; }
    echo "debian_package: $release $arch built in $folder in $((SECONDS - start)) s;" \
      "$(grep -E '^[0-9]+% tests passed' "$work/$name.log" || echo 'tests not run')"
    grep -E '\(Skipped\)' "$work/$name.log" || true
  done
}

# contents DEB: the package's control fields and files; its files must be
# the game in /usr/games, its manual, changelog and copyright file.
contents() {
  dpkg-deb -I "$1"
  dpkg-deb -c "$1"
  dpkg-deb -c "$1" | awk '{print $1, $6}' | diff -u - <(cat <<'LIST'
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
}

# lint NAME CHANGES: lintian on the packages of a .changes, as a
# maintainer runs it; fails on an error or a warning.
lint() {
  root_run "$work/$1" "export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends lintian >/dev/null"
  echo "debian_package: lintian --fail-on error,warning $(basename "$2"):"
  root_run "$work/$1" --as builder "lintian --fail-on error,warning '$2'"
  echo "debian_package: lintian --pedantic --info $(basename "$2"):"
  root_run "$work/$1" --as builder "lintian --pedantic --info '$2'" || true
}

# Debian 13, this machine's architecture: built twice, then checked.
first=/build/tolvane-words
second=/srv/another/folder/tolvane-words
build trixie trixie "$native" "$first" "$second"
deb=tolvane-words_$(dpkg-parsechangelog -S Version)_$native.deb
for package in "$deb" "${deb/tolvane-words_/tolvane-words-dbgsym_}"; do
  (cd "$work/trixie" && sha256sum "./${first%/*}/$package" "./${second%/*}/$package")
  cmp "$work/trixie${first%/*}/$package" "$work/trixie${second%/*}/$package"
done
echo "debian_package: the same bytes from both folders"
contents "$work/trixie${first%/*}/$deb"
lint trixie "${first%/*}/${deb%.deb}.changes"

echo "debian_package: autopkgtest against the built package:"
root_run "$work/trixie" "export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null
  autopkgtest '${first%/*}/$deb' '$first' -- null" 2>&1 |
  grep -E '^autopkgtest \[.*\]: test |^check_|^[a-z-]+ +(PASS|FAIL|SKIP)'
echo "debian_package: autopkgtest passed"

# Debian 13, arm64, cross-built: lintian reads it as it would a native one.
if [[ $native != arm64 ]]; then
  build trixie-arm64 trixie arm64 "$first"
  arm_deb=${deb%_*}_arm64.deb
  contents "$work/trixie-arm64${first%/*}/$arm_deb"
  lint trixie-arm64 "${first%/*}/${arm_deb%.deb}.changes"
fi

# Debian 12: the same debian/ builds there, tests and all.
build bookworm bookworm "$native" "$first"
echo "debian_package: all built and checked"
