#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the release is the same bytes whoever builds it, wherever:
# two independent builds of this commit, compared file by file through
# SHA256SUMS. The first is this tree's: the files that its builds left,
# as CI's earlier stages made and tested them (architectures, downloads,
# windows, web and debian), and the source tarball. The second is scripts/release.sh, from
# a clone in another folder, without the tests those stages ran. Nothing
# is set by hand: the times inside the files come from debian/changelog.
# Usage: tests/reproducible.sh   (after .ci/run architectures downloads windows web debian)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "reproducible: this folder has uncommitted changes; the builds would differ" >&2
  exit 1
fi
work=$(mktemp -d /var/tmp/tolvane-release.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Each file of the release, as scripts/release.sh names them, where the
# earlier stages left it: the presets' downloads in their build folders,
# the Debian 13 packages in the debian stage's.
here=$work/this-tree
source=$(scripts/source_tarball.sh "$here")
for name in $(scripts/release.sh --names); do
  [[ $here/$name != "$source" ]] || continue
  file=$(find build/presets/*/ build/debian/13/ -maxdepth 1 -name "$name" 2>/dev/null | head -n 1 || true)
  [[ -n $file ]] || { echo "reproducible: no $name; CI's architectures, downloads, windows, web and debian stages make the files" >&2; exit 1; }
  cp "$file" "$here/"
done
(cd "$here" && sha256sum -- * >SHA256SUMS)

clone=$work/another/folder/tolvane-words
git clone -q "$PWD" "$clone"
start=$SECONDS
(cd "$clone" && scripts/release.sh --no-tests >"$work/release.log" 2>&1) ||
  { tail -n 40 "$work/release.log" >&2; exit 1; }
(cd "$clone/dist" && sha256sum --check --quiet SHA256SUMS)
echo "reproducible: released again from another folder, without the tests, in $((SECONDS - start)) s"
ls -l "$clone/dist"
cat "$clone/dist/SHA256SUMS"
if ! diff -u "$here/SHA256SUMS" "$clone/dist/SHA256SUMS"; then
  echo "reproducible: this tree's builds and the release differ" >&2
  exit 1
fi
echo "reproducible: the same SHA256SUMS from this tree's tested builds and from the release"
