#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Facts written in more than one place, held to one another, so that a copy
# changed alone fails here:
#   - the time limit, 10 seconds: the README, CONTRIBUTING.md, the manual,
#     the Debian package's description, the web page and its manifest, and
#     the game's own constant;
#   - the number of words, the length of the game's table: the manual, the
#     Debian package's description, CONTRIBUTING.md, and the comments of
#     the code that draws from it and of the fuzzer;
#   - the release's files: the README's Download table, and the names
#     scripts/release.sh gives what it builds;
#   - what CI installs and runs, written once in .ci/lists.sh: the README's
#     tagged commands and install lines, and CONTRIBUTING.md's table of
#     presets.
# The endings' messages and statuses are the end-to-end tests' to hold to
# the README and the manual.
# Usage: tests/documented_facts.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian.sh
failed=0
fail() {
  echo "documented_facts: $*" >&2
  failed=1
}

# Every place that states the limit states 10 seconds, and nothing else.
for place in README.md CONTRIBUTING.md doc/tolvane-words.6.in debian/control web/page.html web/manifest.webmanifest src/round.h; do
  stated=$(tr '\n' ' ' <"$place" | grep -oE '(under|less than|real) [0-9]+ seconds|[0-9]+-second|time_limit\{[0-9]+\}' || true)
  [[ -n $stated ]] || { fail "$place does not state the time limit"; continue; }
  while IFS= read -r phrase; do
    [[ " $phrase " =~ [^0-9]10[^0-9] ]] || fail "$place says \"$phrase\", not 10 seconds"
  done <<<"$stated"
done

# Every place that counts the words counts those of the game's table.
words=$(sed -n '/word_table = std::to_array/,/});/p' src/round.cpp | grep -o '"[a-z]*"' | wc -l)
for counted in "debian/control:one of [0-9]+ words" "doc/tolvane-words.6.in:one of [0-9]+ built-in words" \
               "CONTRIBUTING.md:table of [0-9]+ words" "src/round.cpp:among [0-9]+ words" \
               "tests/fuzz/game_fuzzer.cpp:\\) % [0-9]+ and"; do
  place=${counted%%:*}
  stated=$(tr '\n' ' ' <"$place" | grep -oE "${counted#*:}" || true)
  [[ -n $stated ]] || { fail "$place does not count the words as \"${counted#*:}\""; continue; }
  [[ $(grep -oE '[0-9]+' <<<"$stated" | sort -u) == "$words" ]] || fail "$place says \"$stated\", but the table has $words words"
done

# The README's Download table names the release's files, and no others.
version=$(debian_version)
listed=$(awk '/^\| file \| for \|$/ { inside = 1; next } inside && !/^\|/ { exit }
              inside { split($0, cells, "|"); print cells[2] }' README.md |
  grep -o '`[^`]*`' | tr -d '`' | sed "s/VERSION/$version/" | sort)
released=$({ scripts/release.sh --names; echo SHA256SUMS; } | sort)
[[ $listed == "$released" ]] ||
  fail "the README's Download table and scripts/release.sh --names differ:
$(diff <(echo "$listed") <(echo "$released") | sed 's/^/  /')"

# The README's commands that CI runs, and its install lines, are those of
# .ci/lists.sh, tagged there by the same names.
source .ci/lists.sh
for tag in "${!ci_commands[@]}"; do
  readme=$(tests/readme_command.sh "$tag" 2>&1) || { fail "$readme"; continue; }
  [[ $readme == "${ci_commands[$tag]}" ]] ||
    fail "the README's block tagged $tag differs from .ci/lists.sh:
$(diff <(echo "${ci_commands[$tag]}") <(echo "$readme") | sed 's/^/  /')"
done
# CONTRIBUTING.md's table of presets lists what each preset needs, as
# .ci/lists.sh has it: each package of the row's cell, in backquotes.
for preset in linux-amd64 linux-arm64 linux-armhf linux-i386 linux-s390x windows web; do
  cell=$(awk -F'|' -v command="\`cmake --workflow --preset $preset\`" '$2 == " " command " " { print $4 }' CONTRIBUTING.md)
  listed=$(grep -o '`[^`]*`' <<<"$cell" | tr -d '`' | tr ' ' '\n' | grep . | sort | tr '\n' ' ')
  needs=${ci_packages[$preset]}
  [[ $preset == web ]] && needs+=" ${ci_packages[web-tests]}"
  wanted=$(tr ' ' '\n' <<<"$needs" | grep . | sort -u | tr '\n' ' ')
  [[ $(tr ' ' '\n' <<<"$listed" | grep . | sort -u | tr '\n' ' ') == "$wanted" ]] ||
    fail "CONTRIBUTING.md's row for $preset needs \"$listed\", .ci/lists.sh says \"$wanted\""
done

((failed == 0)) && echo "documented_facts: the limit, the number of words, the release's files, and what CI installs and runs, the same everywhere"
exit $failed
