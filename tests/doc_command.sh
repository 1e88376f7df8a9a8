#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the documents' code block tagged TAG: the one whose opening
# fence's info string is "sh TAG" (GitHub shows the block as shell, and no
# more), in the README, CONTRIBUTING.md or doc/*.md. A tag names one block
# in all of them. The checks that hold the documents to .ci/lists.sh read
# their commands here.
# Usage: tests/doc_command.sh TAG   (play, test, serve, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
tag=${1:?usage: tests/doc_command.sh TAG}
found=()
for doc in README.md CONTRIBUTING.md doc/*.md; do
  command=$(awk -v tag="$tag" '
    open && /^```/ { exit }
    open { print; next }
    $0 == "```sh " tag { open = 1 }' "$doc")
  if [[ -n $command ]]; then
    found+=("$doc")
    block=$command
  fi
done
((${#found[@]})) || { echo "doc_command: no code block tagged $tag in the documents" >&2; exit 1; }
((${#found[@]} == 1)) || { echo "doc_command: code blocks tagged $tag in ${found[*]}" >&2; exit 1; }
echo "$block"
