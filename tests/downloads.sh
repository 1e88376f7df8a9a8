#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Linux downloads: each tarball is one folder holding the game,
# its manual page, the README and the licence; the game is fully static and
# hardened as the README says; and it plays the scripted game in a root
# that holds nothing but itself (and qemu, for a game of another machine).
# Expects each tarball beside the build that made it, whose objects show
# how its code was compiled. The empty root is entered with unshare, in a
# user namespace of its own, so no root is needed.
# Usage: tests/downloads.sh TARBALL...
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "downloads: $tarball: $*" >&2
  failed=1
}

for tarball in "$@"; do
  name=$(basename "$tarball" .tar.gz)
  build=$(dirname "$tarball")
  # The folder has an entry of its own, so that its mode is not left to
  # the umask of whoever unpacks it.
  tar -tvzf "$tarball" | awk '{print $1, $2, $NF}' | sort -k 3 >"$work/list"
  diff -u - "$work/list" <<LIST || fail "not the files and modes expected"
drwxr-xr-x root/root $name/
-rw-r--r-- root/root $name/LICENSE
-rw-r--r-- root/root $name/README.md
-rwxr-xr-x root/root $name/tolvane-words
-rw-r--r-- root/root $name/tolvane-words.6
LIST
  rm -rf "${work:?}/unpacked"
  mkdir "$work/unpacked"
  tar -xzf "$tarball" -C "$work/unpacked"
  game=$work/unpacked/$name/tolvane-words
  file -b "$game"

  # Fully static, and position-independent: no interpreter, no library.
  readelf -lhd "$game" >"$work/elf"
  grep -q 'Type: *DYN' "$work/elf" || fail "not position-independent"
  ! grep -q 'INTERP' "$work/elf" || fail "needs a dynamic loader"
  ! grep -q 'NEEDED' "$work/elf" || fail "needs a shared library"
  # Full RELRO: relocations bound at start and made read-only.
  grep -q 'GNU_RELRO' "$work/elf" || fail "no RELRO"
  grep -q 'BIND_NOW' "$work/elf" || fail "not bound at start"
  # The game's own code: the stack protector and fortified C library calls.
  # (The C library inside has both of its own, so the objects are asked.)
  nm -u "$build"/CMakeFiles/tolvane_core.dir/src/*.o >"$work/undefined"
  grep -q '__stack_chk_fail' "$work/undefined" || fail "no stack protector"
  grep -q '__fprintf_chk' "$work/undefined" || fail "no fortified calls"
  flags=$build/CMakeFiles/tolvane_core.dir/flags.make
  grep -q -- '-fstack-clash-protection' "$flags" || fail "no stack clash protection"
  # What the README tells users to read in the download itself.
  switches=$(readelf -p .GCC.command.line "$game")
  for switch in -fstack-protector-strong -fstack-clash-protection; do
    [[ $switches == *" $switch "* ]] || fail "$switch not recorded in the executable"
  done
  protections="static-pie, full RELRO, stack protector, fortified calls, stack clash protection"
  machine=${name##*-linux-}
  if [[ $machine == aarch64 ]]; then
    [[ $switches == *" -mbranch-protection=standard "* ]] || fail "no return address signing"
    protections+=", return addresses signed"
  fi
  ((failed)) || echo "downloads: $name: $protections"

  # A root that holds nothing but the game, and qemu for another machine.
  root=$work/root-$name
  mkdir "$root"
  cp "$game" "$root/"
  command=(unshare --map-root-user --root="$root" /tolvane-words)
  if [[ $machine != "$(uname -m)" ]]; then
    cp "$(command -v "qemu-$machine-static")" "$root/qemu"
    command=(unshare --map-root-user --root="$root" /qemu /tolvane-words)
  fi
  echo "downloads: $name: the root holds $(cd "$root" && echo *)"
  tests/check_game.sh "${command[@]}" || fail "no game in an empty root"
done
exit $failed
