#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Markdown documents read as they should, wherever they are shown:
#   - every relative link reaches a file of the repository, and every
#     anchor a heading of its document, as GitHub makes an anchor of a
#     heading (small letters, punctuation dropped, blanks as hyphens);
#   - no line of prose runs past 76 characters, unless a code span or a
#     link too long to break is what makes it long.
# Usage: tests/doc_form.sh
set -euo pipefail
cd "$(dirname "$0")/.."
failed=0
fail() {
  echo "doc_form: $*" >&2
  failed=1
}

# anchors FILE: the anchors of its headings, one per line.
anchors() {
  awk '/^```/ { code = !code; next } !code && /^#+ / { sub(/^#+ /, ""); print }' "$1" |
    sed 's/`//g' | tr '[:upper:]' '[:lower:]' | sed 's/[^[:alnum:] _-]//g; s/ /-/g'
}

documents=$(find . -name '*.md' -not -path './build/*' -not -path '*/node_modules/*' -not -path './.git/*' | sed 's|^\./||' | sort)
checked=0
for doc in $documents; do
  dir=$(dirname "$doc")
  while IFS= read -r target; do
    [[ -n $target ]] || continue
    case $target in http://* | https://* | mailto:*) continue ;; esac
    checked=$((checked + 1))
    path=${target%%#*}
    anchor=""
    [[ $target == *"#"* ]] && anchor=${target#*#}
    file=$doc
    if [[ -n $path ]]; then
      file=$dir/$path
      [[ -e $file ]] || { fail "$doc links to $target: no $file"; continue; }
    fi
    if [[ -n $anchor ]]; then
      [[ $file == *.md ]] || { fail "$doc links to $target: an anchor in a file that is not Markdown"; continue; }
      anchors "$file" | grep -qxF "$anchor" || fail "$doc links to $target: no heading of $file has the anchor #$anchor"
    fi
  done < <(awk '/^```/ { code = !code; next } !code' "$doc" | grep -oE '\]\([^) ]+\)' | sed 's/^](//; s/)$//' || true)

  long=$(awk -v doc="$doc" '
    /^```/ { code = !code; next }
    code || /^\|/ || length($0) <= 76 { next }
    {
      longest = 0; rest = $0
      while (match(rest, /`[^`]+`|\[[^]]*\]\([^)]*\)/)) {
        if (RLENGTH > longest) longest = RLENGTH
        rest = substr(rest, RSTART + RLENGTH)
      }
      if (length($0) - longest > 60) printf "%s:%d: %d characters: %s\n", doc, NR, length($0), $0
    }' "$doc")
  [[ -z $long ]] || fail "$long"
done
((failed == 0)) && echo "doc_form: $checked relative links and anchors resolve, and the prose fits its width"
exit $failed
