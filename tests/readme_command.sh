#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the command a README section gives: the Nth code block (the first
# unless N is given) under the heading NAME, of any level, before the next
# heading. CI runs the commands from here, so that they are the very ones
# the README shows.
# Usage: tests/readme_command.sh HEADING [N]   (Play, Test, "Debian package" 2, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
command=$(awk -v heading="${1:?usage: tests/readme_command.sh HEADING [N]}" -v wanted="${2:-1}" '
  /^#+ / { inside = (substr($0, index($0, " ") + 1) == heading); next }
  inside && /^```/ { if (open) { open = 0; if (block == wanted) exit } else { open = 1; block++ }; next }
  inside && open && block == wanted { print }' README.md)
[[ -n $command ]] || { echo "readme_command: no code block $((${2:-1})) under '$1' in README.md" >&2; exit 1; }
echo "$command"
