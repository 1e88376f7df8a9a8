#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the Debian packages that CONTRIBUTING.md's table of presets says a
# preset needs: each group in backquotes on a line of its own (the web
# preset's first is what the page needs, its second what its tests need).
# CI installs from here, so that the table is the list it installs.
# Usage: tests/preset_needs.sh PRESET   (linux-amd64, web, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
cell=$(awk -F'|' -v command="\`cmake --workflow --preset ${1:?usage: tests/preset_needs.sh PRESET}\`" \
  '$2 == " " command " " { print $4 }' CONTRIBUTING.md)
[[ -n $cell ]] || { echo "preset_needs: CONTRIBUTING.md's table of presets has no row for $1" >&2; exit 2; }
grep -o '`[^`]*`' <<<"$cell" | tr -d '`'
