#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's play and test commands on fresh machines, exactly as
# the README shows them: for each Debian release given (11, 12 and 13 by
# default) and each command, a fresh minimal root (scripts/debian_root.sh)
# that holds nothing but a clone of this commit, where the command runs as
# root in an empty environment. The play command gets its answers piped in.
# Needs root and debootstrap.
# Usage: tests/fresh_root.sh [RELEASE...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian_root.sh
releases=("$@")
((${#releases[@]})) || releases=(bullseye bookworm trixie)
work=$(mktemp -d /var/tmp/tolvane-fresh-root.XXXXXX)
roots=()
cleanup() {
  for root in "${roots[@]}"; do root_remove "$root"; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

play=$(tests/readme_command.sh Play)
test_command=$(tests/readme_command.sh Test)
# in_fresh_root NAME RELEASE COMMAND: runs the command in the clone of a
# fresh root, its output in NAME.log; says how long it took.
in_fresh_root() {
  roots+=("$work/$1")
  root_fresh "$2" "$work/$1" --terminals
  git clone -q . "$work/$1/root/tolvane-words"
  local status=0
  root_run "$work/$1" "cd /root/tolvane-words && $3" >"$work/$1.log" 2>&1 || status=$?
  echo "fresh_root: $2: \$ $3"
  return $status
}

failed=0
for release in "${releases[@]}"; do
  start=$SECONDS
  status=0
  in_fresh_root "play-$release" "$release" "$play" < <(printf 'x\nno\n') || status=$?
  log=$work/play-$release.log
  grep '^tolvane-words:' "$log" || true
  tail -n 10 "$log"
  echo "fresh_root: $release: play command: status $status in $((SECONDS - start)) s"
  if [[ $status -ne 0 ]] || ! grep -q '^Wrong word!$' "$log" ||
    [[ $(tail -n 1 "$log") != *"(yes/no) Exiting the application." ]]; then
    echo "fresh_root: $release: the play command did not build and play the game" >&2
    failed=1
  fi
  # A warning that a newer compiler adds must not fail the README's build.
  if grep -q -- '-Werror' "$work/play-$release"/root/tolvane-words/build/release/CMakeFiles/*/flags.make; then
    echo "fresh_root: $release: the play command builds with warnings as errors" >&2
    failed=1
  fi

  start=$SECONDS
  status=0
  in_fresh_root "test-$release" "$release" "$test_command" </dev/null || status=$?
  log=$work/test-$release.log
  grep '^tolvane-words:' "$log" || true
  tail -n 6 "$log"
  echo "fresh_root: $release: test command: status $status in $((SECONDS - start)) s"
  if [[ $status -ne 0 ]]; then
    grep -E 'Failed|Error|error' "$log" | tail -n 20 >&2 || true
    echo "fresh_root: $release: the test command failed" >&2
    failed=1
  fi
done
exit $failed
