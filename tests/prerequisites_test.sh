#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks scripts/prerequisites.sh where it must install nothing: on this
# machine, which has everything, it says nothing and succeeds; on a system
# with neither the tools nor apt-get (a PATH holding only the shell's basic
# commands), it names what to install and fails.
set -euo pipefail
script=$(cd "$(dirname "$0")/.." && pwd)/scripts/prerequisites.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for purpose in play test; do
  if ! out=$("$script" "$purpose" 2>&1) || [[ -n $out ]]; then
    echo "prerequisites_test: '$purpose' with everything there said: $out" >&2
    exit 1
  fi
done

mkdir "$work/bin"
for tool in bash env sed sort head grep; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
status=0
out=$(PATH=$work/bin "$script" play 2>&1) || status=$?
expected="tolvane-words: missing: CMake 3.25 or later; make; a C++20 compiler (g++ 12 or clang++ 14).
tolvane-words: install them with this system's package manager, then run the command again."
if [[ $status -ne 1 || $out != "$expected" ]]; then
  echo "prerequisites_test: without apt-get: status $status, said:" >&2
  echo "$out" >&2
  exit 1
fi
echo "prerequisites_test: silent when all is there; names what is missing without apt-get"
