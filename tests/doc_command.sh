#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the documents' code block tagged TAG: the one whose opening
# fence's info string is "sh TAG" (GitHub shows the block as shell, and no
# more), in the README, CONTRIBUTING.md or doc/*.md. Where a tag stands on
# more than one block, those are copies of one command, and each must be
# the same. The checks that hold the documents to .ci/lists.sh read their
# commands here. With --where, prints where the blocks stand instead, a
# FILE:LINE each.
# Usage: tests/doc_command.sh [--where] TAG   (play, test, serve, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
where=false
[[ ${1:-} == --where ]] && { where=true; shift; }
tag=${1:?usage: tests/doc_command.sh [--where] TAG}
found=()
block=
for doc in README.md CONTRIBUTING.md doc/*.md; do
  while IFS= read -r -d '' line && IFS= read -r -d '' command; do
    found+=("$doc:$line")
    if [[ -n $block && $command != "$block" ]]; then
      echo "doc_command: the code blocks tagged $tag differ, in ${found[*]}:" >&2
      diff <(echo "$block") <(echo "$command") | sed 's/^/  /' >&2
      exit 1
    fi
    block=$command
  done < <(awk -v tag="$tag" '
    open && /^```/ { open = 0; printf "%d%c%s%c", at, 0, body, 0; next }
    open { body = body (body == "" ? "" : "\n") $0; next }
    $0 == "```sh " tag { open = 1; at = NR; body = "" }' "$doc")
done
((${#found[@]})) || { echo "doc_command: no code block tagged $tag in the documents" >&2; exit 1; }
if $where; then
  printf '%s\n' "${found[@]}"
else
  echo "$block"
fi
