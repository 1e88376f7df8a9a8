#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the command a README section gives: the first code block under the
# heading "## NAME". CI runs the commands from here, so that they are the
# very ones the README shows.
# Usage: tests/readme_command.sh Play|Test
set -euo pipefail
cd "$(dirname "$0")/.."
command=$(awk -v heading="## ${1:?usage: tests/readme_command.sh HEADING}" '
  $0 == heading { inside = 1; next }
  inside && /^## / { exit }
  inside && /^```/ { if (block) exit; block = 1; next }
  inside && block { print }' README.md)
[[ -n $command ]] || { echo "readme_command: no command under '## $1' in README.md" >&2; exit 1; }
echo "$command"
