#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Facts written in more than one place, held to one another, so that a copy
# changed alone fails here:
#   - the time limit, 10 seconds: the README, the manual, the Debian
#     package's description, the web page and its manifest, and the game's
#     own constant;
#   - the release's files: the README's Download table, and the names
#     scripts/release.sh gives what it builds;
#   - the packages the web page is built with: the README's install line,
#     and CONTRIBUTING.md's row for the web preset, which .ci/run installs.
# The endings' messages and statuses are the end-to-end tests' to hold to
# the README and the manual, and the Debian tools' install line is
# debian_user_test.sh's.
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
for place in README.md doc/tolvane-words.6.in debian/control web/page.html web/manifest.webmanifest src/round.h; do
  stated=$(tr '\n' ' ' <"$place" | grep -oE '(under|less than) [0-9]+ seconds|time_limit\{[0-9]+\}' || true)
  [[ -n $stated ]] || { fail "$place does not state the time limit"; continue; }
  while IFS= read -r phrase; do
    [[ $phrase =~ [^0-9]10[^0-9] ]] || fail "$place says \"$phrase\", not 10 seconds"
  done <<<"$stated"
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

# The README builds the page with what CONTRIBUTING.md says the web preset
# needs for the page.
readme=$(tests/readme_command.sh "Play in a browser" 2 | sed -n 's/^apt-get install //p')
contributing=$(tests/preset_needs.sh web | head -n 1)
[[ -n $readme && $readme == "$contributing" ]] ||
  fail "the README builds the page with \"$readme\", CONTRIBUTING.md says \"$contributing\""

((failed == 0)) && echo "documented_facts: the limit, the release's files and the page's packages, the same everywhere"
exit $failed
