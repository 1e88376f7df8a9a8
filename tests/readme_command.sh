#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the README's code block tagged TAG: the one whose opening fence's
# info string is "sh TAG" (GitHub shows the block as shell, and no more).
# The checks that hold the README to .ci/lists.sh read its commands here.
# Usage: tests/readme_command.sh TAG   (play, test, serve, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
command=$(awk -v tag="${1:?usage: tests/readme_command.sh TAG}" '
  open && /^```/ { exit }
  open { print; next }
  $0 == "```sh " tag { open = 1 }' README.md)
[[ -n $command ]] || { echo "readme_command: no code block tagged $1 in README.md" >&2; exit 1; }
echo "$command"
