#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every file of the project's own that can hold a comment names
# its licence. Skips (77) outside a git checkout, which lists those files.
# Usage: tests/licence.sh
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "licence: not a git checkout, so no list of the project's files"; exit 77; }
unnamed=$(git ls-files '*.cpp' '*.h' '*.sh' '*.cmake' '*.cmake.in' '*.6.in' 'CMakeLists.txt' \
  '*/CMakeLists.txt' '*.js' '*.mjs' '*.html' '*.css' .ci/run debian/rules |
  xargs grep -L 'SPDX-License-Identifier: MIT' || true)
[[ -z $unnamed ]] || { echo "licence: no SPDX-License-Identifier line in: $unnamed" >&2; exit 1; }
echo "licence: every source file names its licence"
