#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Facts written in more than one place, held to one another, so that a copy
# changed alone fails here. Where the code holds a fact, each document's
# copy is found by the phrase that states it, wherever it stands:
#   - the time limit, 10 seconds: the documents, the Debian package's
#     description, the web page and its manifest, and the game's constant;
#   - the number of words, the length of the game's table: the manual, the
#     Debian package's description, CONTRIBUTING.md, and the comments of
#     the code that draws from it and of the fuzzer;
#   - the longest word, the bytes of a line kept, the longest line the page
#     takes, the time within which a press doubles another, the lines the
#     transcript keeps;
#   - the Debian releases that the README's commands are tried on;
#   - the keys of the page's Keys help: the README's short list names none
#     that the help does not, and the page's document describes them all;
#   - the release's files: the README's Download table, and the names
#     scripts/release.sh gives what it builds;
#   - CI's stages, in doc/development.md's table, as .ci/run runs them;
#   - the presets that the documents' commands name, and the browser tests
#     that they pick by name;
#   - what CI installs and runs, written once in .ci/lists.sh: the
#     documents' tagged commands and install lines, the table of presets,
#     and what the fuzzer and the benchmarks need, in CONTRIBUTING.md and
#     in their scripts' words; and each tagged command's copies, the same;
#   - and, by a walk of the documents, every figure with a unit and every
#     version in them: each checked by a rule here, or named as coming
#     from outside the project; and every file name in their code spans:
#     each one of the sources, or named by one.
# The endings' messages and statuses are the end-to-end tests' to hold to
# the manual, and the packages that the README says the prerequisites
# script installs are prerequisites_test.sh's.
# Usage: tests/documented_facts.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian.sh
export LC_ALL=C
failed=0
fail() {
  echo "documented_facts: $*" >&2
  failed=1
}

# A file's text as one line, each of its lines stripped of its indent and
# its runs of blanks made one, so that a phrase reads the same wherever
# the text wraps. (Its offsets are those that known records.)
normal() { awk '{ sub(/^[ \t]+/, ""); gsub(/[ \t]+/, " "); printf "%s ", $0 }' "$1"; }
# phrases FILE ERE: each phrase of FILE that matches ERE, a line each;
# each is recorded as a copy that a rule checks, which the walk of the
# documents at the end looks for.
known=$(mktemp)
trap 'rm -f "$known"' EXIT
phrases() {
  local at phrase
  while IFS=: read -r at phrase; do
    echo "$1 $at $((at + ${#phrase}))" >>"$known"
    echo "$phrase"
  done < <(normal "$1" | grep -obE "$2" || true)
}

# Every place that states the limit states 10 seconds, and nothing else.
for place in README.md doc/development.md doc/tolvane-words.6.in debian/control web/page.html web/manifest.webmanifest src/round.h; do
  stated=$(phrases "$place" '(under|less than|real) [0-9]+ seconds|[0-9]+-second|time_limit\{[0-9]+\}')
  [[ -n $stated ]] || { fail "$place does not state the time limit"; continue; }
  while IFS= read -r phrase; do
    [[ " $phrase " =~ [^0-9]10[^0-9] ]] || fail "$place says \"$phrase\", not the 10 seconds of the game's limit (src/round.h)"
  done <<<"$stated"
done

# Every place that counts the words counts those of the game's table.
words=$(sed -n '/word_table = std::to_array/,/});/p' src/round.cpp | grep -o '"[a-z]*"' | wc -l)
for counted in "debian/control:one of [0-9]+ words" "doc/tolvane-words.6.in:one of [0-9]+ built-in words" \
               "CONTRIBUTING.md:table of [0-9]+ words" "src/round.cpp:among [0-9]+ words" \
               "tests/fuzz/game_fuzzer.cpp:\\) % [0-9]+ and"; do
  place=${counted%%:*}
  stated=$(phrases "$place" "${counted#*:}")
  [[ -n $stated ]] || { fail "$place does not count the words as \"${counted#*:}\""; continue; }
  [[ $(grep -oE '[0-9]+' <<<"$stated" | sort -u) == "$words" ]] || fail "$place says \"$stated\", but the game's table (src/round.cpp) has $words words"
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

# Every code block in the documents says what it is: "sh TAG" for a
# command, or what else it holds ("text", "js"). A tag on more than one
# block marks copies of one command, each the same as the others. The
# documents' commands that CI runs, and their install lines, are those of
# .ci/lists.sh, tagged there by the same names.
source .ci/lists.sh
untagged=$(for doc in README.md CONTRIBUTING.md doc/*.md; do
  awk -v doc="$doc" '/^```/ { if (!open && $0 == "```") print doc ":" NR; open = !open }' "$doc"
done)
[[ -z $untagged ]] || fail "code blocks that say nothing of what they hold (\"sh TAG\" for a command), at: $(paste -sd' ' <<<"$untagged")"
for tag in $({ printf '%s\n' "${!ci_commands[@]}"; sed -n 's/^```sh \([^ ]*\)$/\1/p' README.md CONTRIBUTING.md doc/*.md; } | sort -u); do
  block=$(tests/doc_command.sh "$tag" 2>&1) || { fail "$block"; continue; }
  [[ -z ${ci_commands[$tag]+set} || $block == "${ci_commands[$tag]}" ]] ||
    fail "the documents' block tagged $tag, at $(tests/doc_command.sh --where "$tag" | paste -sd' '), differs from .ci/lists.sh:
$(diff <(echo "${ci_commands[$tag]}") <(echo "$block") | sed 's/^/  /')"
done
# doc/development.md's table of presets lists what each preset needs, as
# .ci/lists.sh has it: each package of the row's cell, in backquotes.
sorted() { tr ' ' '\n' | grep . | sort -u | tr '\n' ' '; }
for preset in linux-amd64 linux-arm64 linux-armhf linux-i386 linux-s390x windows web; do
  cell=$(awk -F'|' -v command="\`cmake --workflow --preset $preset\`" '$2 == " " command " " { print $4 }' doc/development.md)
  listed=$(grep -o '`[^`]*`' <<<"$cell" | tr -d '`' | sorted)
  needs=${ci_packages[$preset]}
  [[ $preset == web ]] && needs+=" ${ci_packages[web-tests]}"
  wanted=$(sorted <<<"$needs")
  [[ $listed == "$wanted" ]] ||
    fail "doc/development.md's row for $preset needs \"$listed\", .ci/lists.sh says \"$wanted\""
done
# What the fuzzer and the benchmarks need beyond the build, as .ci/lists.sh
# has it: the packages that CONTRIBUTING.md names, each in backquotes, and
# those that each script names where it finds its tool missing.
for need in "fuzz|the fuzzer for ten seconds \(needs [^)]*\)|tests/fuzz/run.sh" \
            "bench|the benchmarks \(need [^)]*\)|bench/run.sh"; do
  IFS='|' read -r kind phrase script <<<"$need"
  wanted=$(sorted <<<"${ci_packages[$kind]}")
  named=$(phrases CONTRIBUTING.md "$phrase" | grep -o '`[^`/]*`' | tr -d '`' | sorted)
  [[ $named == "$wanted" ]] || fail "CONTRIBUTING.md says what $script needs is \"$named\", .ci/lists.sh says \"$wanted\""
  named=$(grep -o "Debian's packages [^)]*" "$script" | cut -d' ' -f3- | sorted)
  [[ $named == "$wanted" ]] || fail "$script says what it needs is \"$named\", .ci/lists.sh says \"$wanted\""
done

# The browser tests' lock asks for no package by a tag, which Debian 12's
# npm cannot read (doc/development.md): an npm install that rewrote it so
# would break their set-up there alone.
tags=$(grep -nE '^ +"[^"]+": "(latest|next|beta|canary)"' tests/browser/package-lock.json || true)
[[ -z $tags ]] || fail "tests/browser/package-lock.json asks for packages by a tag: $tags"

# CI's stages, as doc/development.md's table lists them, are those .ci/run
# runs, in its order.
run_stages=$(sed -n '/^all_stages=(/,/)/p' .ci/run | tr -d '()\n' | sed 's/all_stages=//' | tr -s ' ' '\n' | grep .)
table_stages=$(awk '/^\| stage \| what it checks \|$/ { inside = 1; next } inside && !/^\|/ { exit }
                    inside && !/^\|---/ { split($0, cells, "|"); print cells[2] }' doc/development.md | tr -d ' `')
[[ $run_stages == "$table_stages" ]] ||
  fail "doc/development.md's table of stages and .ci/run's differ:
$(diff <(echo "$run_stages") <(echo "$table_stages") | sed 's/^/  /')"

# copies WHAT VALUE PATTERN FILE...: every phrase matching PATTERN (an ERE,
# over each file's text with its lines joined) in the files states VALUE:
# each number in it, without its thousands' commas, and "half a second"
# as 500. Each FILE states it at least once; a FILE after "--" may not.
copies() {
  local what=$1 value=$2 pattern=$3 file phrase stated found required=1 seen=" "
  for file in "${@:4}"; do
    [[ $file == -- ]] && { required=0; continue; }
    [[ $seen == *" $file "* ]] && continue
    seen+="$file "
    found=0
    while IFS= read -r phrase; do
      [[ -n $phrase ]] || continue
      found=1
      stated=$(grep -oE '[0-9][0-9,]*' <<<"$phrase" | tr -d , || true)
      [[ $phrase == *"half a second"* ]] && stated+=$'\n'500
      [[ $(sort -u <<<"$stated" | grep .) == "$value" ]] || fail "$file says \"$phrase\", but $what is ${value//$'\n'/, }"
    done < <(phrases "$file" "$pattern")
    ((found || !required)) || fail "$file does not state $what (${value//$'\n'/, }) as \"$pattern\""
  done
}
documents=(README.md CONTRIBUTING.md doc/*.md doc/tolvane-words.6.in web/page.html)
longest_word=$(sed -n '/word_table = std::to_array/,/});/p' src/round.cpp | grep -o '"[a-z]*"' |
  awk '{ if (length($0) - 2 > n) n = length($0) - 2 } END { print n }')
copies "the longest word's length (src/round.cpp)" "$longest_word" 'longer than [0-9]+ letters' \
  doc/tolvane-words.6.in -- "${documents[@]}"
kept=$(sed -n 's/.*longest_kept_line = \([0-9]*\);.*/\1/p' src/console.h)
copies "the bytes of a line kept (src/console.h)" "$kept" 'first [0-9]+ bytes of a line|line keeps its first [0-9]+ bytes|[0-9]+-byte cut' \
  doc/tolvane-words.6.in CONTRIBUTING.md src/console.h -- "${documents[@]}"
longest_line=$(sed -n 's/.*longestLine = \([0-9]*\);.*/\1/p' web/script/parts.js)
copies "the longest line the page takes (web/script/parts.js)" "$longest_line" '[0-9][0-9,]* characters' \
  doc/web-page.md -- "${documents[@]}"
doubled=$(sed -n 's/.*doubledWithin = \([0-9]*\);.*/\1/p' web/script/parts.js)
copies "the time within which a press doubles the one before (web/script/parts.js)" "$doubled" \
  'within (half a second|[0-9]+ ms)( \([0-9]+ ms)?|Enter after half a second' README.md doc/web-page.md web/page.html -- "${documents[@]}"
scrollback=$(sed -n 's/.*scrollback = \([0-9]*\);.*/\1/p' web/script/view.js)
copies "the lines the transcript keeps (web/script/view.js)" "$scrollback" 'keeps the last [0-9,]+ lines' \
  doc/web-page.md -- "${documents[@]}"

# The Debian releases that the documents say the README's commands are
# tried on are those tests/fresh_root.sh tries them on.
tried=$(sed -n 's/.*releases=(\([0-9 ]*\)).*/\1/p' tests/fresh_root.sh | tr ' ' '\n')
copies "the Debian releases the README's commands are tried on (tests/fresh_root.sh)" "$tried" \
  'Debian [0-9]+, [0-9]+ (or|and) [0-9]+' README.md -- "${documents[@]}"

# The versions and figures that the documents take from the build, the
# tests and the benchmarks. Each figure's source is where the project sets
# it; a case's figure, the case's own name.
numbers() { grep -oE '[0-9]+' | sort -u; }
copies "the CMake that the build needs (CMakeLists.txt)" "$(sed -n 's/^cmake_minimum_required(VERSION \(.*\))/\1/p' CMakeLists.txt | numbers)" \
  'CMake [0-9.]+ and' README.md
copies "the CMake that the presets need (CMakePresets.json)" "$(sed -n '/"cmakeMinimumRequired"/,/}/p' CMakePresets.json | grep -E '"(major|minor)"' | numbers)" \
  'needs? CMake [0-9.]+ or later' doc/development.md CONTRIBUTING.md web/CMakeLists.txt
copies "the Node.js that the browser tests need (tests/browser/package-lock.json)" \
  "$(grep -oE '"node": ">=[0-9]+\.[0-9.]+"' tests/browser/package-lock.json | grep -oE '[0-9.]+' | sort -V | tail -1 | numbers)" \
  '(need|and) Node.js [0-9.]+ or later' doc/development.md CONTRIBUTING.md
copies "the size over which a file is not tracked (tests/tracked_files.sh)" "$(sed -n 's/^largest=$((\([0-9]*\) \* 1024))$/\1/p' tests/tracked_files.sh)" \
  'over [0-9]+ KB' doc/development.md
copies "the fuzz test's time (tests/CMakeLists.txt)" "$(grep -o 'fuzz.sh $<TARGET_FILE:game_fuzzer> [0-9]*' tests/CMakeLists.txt | numbers)" \
  'libFuzzer for [0-9]+ s' doc/development.md
copies "the fuzzer's control bytes (tests/fuzz/game_fuzzer.cpp)" "$(sed -n 's/.*control_size = \([0-9]*\);.*/\1/p' tests/fuzz/game_fuzzer.cpp)" \
  "input's first [0-9]+ bytes" doc/development.md
copies "the answer of the address-space test, in MB (tests/end_to_end_test.cpp)" "$(sed -n 's/.*huge_answer_bytes = std::size_t{\([0-9]*\)} << 20;.*/\1/p' tests/end_to_end_test.cpp)" \
  'test of a [0-9]+ MB answer' doc/development.md
copies "an end-to-end test's time (tests/CMakeLists.txt)" "$(grep -o 'end_to_end_tests .*PROPERTIES TIMEOUT [0-9]*' tests/CMakeLists.txt | grep -oE '[0-9]+$')" \
  'pass its [0-9]+ s' doc/development.md
copies "the rounds of the benchmark's game that times a round (bench/run.sh)" "$(sed -n 's/^many=$(script_of \([0-9]*\))$/\1/p' bench/run.sh)" \
  'over [0-9,]+ rounds' doc/development.md
copies "the rounds of the benchmark's longest game (bench/run.sh)" "$(sed -n 's/^big=$(script_of \([0-9]*\))$/\1/p' bench/run.sh)" \
  'of [0-9,]+ rounds through pipes' doc/development.md
copies "the rounds of CI's long sitting (bench/web.sh)" "$(grep -o 'long_sitting.mjs .* [0-9]*)"' bench/web.sh | grep -oE '[0-9]+\)"$' | numbers)" \
  '[0-9,]+ rounds in CI' doc/development.md
copies "the gap between the loads that a new release runs within (tests/browser/releases.test.mjs)" "$(grep -o 'at the second of loads [0-9.]* s apart' tests/browser/releases.test.mjs | numbers)" \
  'reloads [0-9.]+ s apart|come [0-9.]+ seconds apart' doc/development.md doc/web-page.md
for zoom in $(grep -oE 'at [0-9]+ % zoom"' tests/browser/look.test.mjs | numbers); do
  copies "a zoom that a case of look.test.mjs reads the page at (tests/browser/look.test.mjs)" "$zoom" "(At|at) $zoom % (zoom|the)" doc/web-page.md
done
copies "the least size of a control (tests/browser/look.test.mjs)" "$(grep -o 'every control at least [0-9]* px square' tests/browser/look.test.mjs | numbers)" \
  'at least [0-9]+ by [0-9]+ pixels' doc/web-page.md
copies "the least height of the text on a phone (tests/browser/look.test.mjs)" "$(grep -o 'text at least [0-9]* px high' tests/browser/look.test.mjs | numbers)" \
  'at least [0-9]+ pixels high' doc/web-page.md

# The keys: each that the README's short list names is in the page's Keys
# help, and each that the help names is in doc/web-page.md's Keys.
keys='Ctrl\+[A-Z]|Shift\+Tab|Tab|Enter|Space|F[0-9]+|Home|End|Backspace|Delete|←|→'
named() { grep -oE "(^|[^A-Za-z+])($keys)([^A-Za-z]|$)" | grep -oE "$keys" | sort -u; }
help_keys=$(sed -n '/<details id="keys"/,/<\/details>/p' web/page.html | named)
readme_keys=$(sed -n '/^## Play in a browser/,/^## /p' README.md | named)
page_keys=$(sed -n '/^## Keys/,/^## /p;/^## With a screen reader/,/^## /p' doc/web-page.md | named)
[[ -n $help_keys ]] || fail "web/page.html's Keys help names no key"
extra=$(comm -23 <(echo "$readme_keys") <(echo "$help_keys"))
[[ -z $extra ]] || fail "the README names keys that the page's Keys help does not: $(paste -sd' ' <<<"$extra")"
extra=$(comm -23 <(echo "$help_keys") <(echo "$page_keys"))
[[ -z $extra ]] || fail "doc/web-page.md does not describe keys of the page's Keys help: $(paste -sd' ' <<<"$extra")"

# The walk: every figure with a unit, and every version, in a document's
# prose (the README, CONTRIBUTING.md, doc/, the manual, the page's own
# help) is a copy that a rule above checks, or one that a comment before
# its paragraph says comes from outside the project's files, a measurement
# say, and names: "from: WHERE: FIGURE, ..." (<!-- --> in Markdown, .\" in
# the manual; one such line or more). So a copy added anywhere fails until
# a rule holds it to its source. (Commands are their tags' to check.)
unit='ms|s|seconds?|minutes?|hours?|KB|MB|GB|KiB|bytes?|px|pixels|lines?|words?|characters?|cores?|letters?|rounds?|x|%'
figure="(^|[^0-9.,A-Za-z])([0-9][0-9,.]*( to [0-9][0-9,.]*)?(-| )?($unit)([^A-Za-z0-9]|\$)|half a second)"
version='(^|[^0-9.])[0-9]+(\.[0-9]+)+([^0-9]|$)'
for document in "${documents[@]}"; do
  # Each line's offsets in the text as normal makes it, whether it stands
  # in a code block, and the from: comments over its paragraph.
  lines=$(awk '/^[ \t]*(<!-- |\.\\" )from: / { from = from " " $0 } /^$|^\.(PP|SS|SH)/ { from = "" }
               /^```/ { code = !code; from = "" }
               { line = $0; sub(/^[ \t]+/, "", line); gsub(/[ \t]+/, " ", line)
                 print NR, at, at + length(line) + 1, code + 0, from; at += length(line) + 1 }' "$document")
  while IFS=: read -r start phrase; do
    # The match holds the character on either side of the copy, but at the
    # text's ends.
    [[ $phrase =~ ^([0-9]|half) ]] || { phrase=${phrase:1}; start=$((start + 1)); }
    [[ $phrase =~ [0-9A-Za-z%]$ ]] || phrase=${phrase%?}
    end=$((start + ${#phrase}))
    awk -v f="$document" -v s="$start" -v e="$end" '$1 == f && $2 <= s && $3 >= e { found = 1 } END { exit !found }' \
      "$known" && continue
    read -r line code from < <(awk -v s="$start" '$2 <= s && s < $3 { print; exit }' <<<"$lines" | cut -d' ' -f1,4-)
    ((code)) && continue
    [[ $from == *": "*"$phrase"* ]] && continue
    fail "$document:$line: \"$phrase\" is a copy that no rule here checks: hold it to its source in tests/documented_facts.sh, or say where it comes from"
  done < <(normal "$document" | grep -obE "$figure|$version" || true)
done

# The documents' commands name presets of CMakePresets.json, and where
# they pick browser tests by name (ctest -R 'ENGINE: NAME'), a test that
# the build makes: a case of tests/browser/ (its name up to any part made
# when it runs) or a file's cases that share a browser.
presets=$(grep -oE '"name": "[^"]+"' CMakePresets.json | cut -d'"' -f4 | sort -u)
browser_tests=$(for engine in chromium firefox webkit; do
  grep -hoE 'browserCase\(["`'"'"'][^"`'"'"'$]*' tests/browser/*.test.mjs | cut -c14- | sed "s/^/$engine: /"
  for file in tests/browser/*.test.mjs; do echo "$engine: the cases of ${file##*/} that share a browser"; done
done)
for document in "${documents[@]}"; do
  for name in $(normal "$document" | grep -oE -- "--preset[ =][A-Za-z0-9_-]+" | cut -c10- | sort -u); do
    grep -qxF -- "$name" <<<"$presets" ||
      fail "$document:$(grep -nE -- "--preset[ =]$name" "$document" | cut -d: -f1 | head -n 1): the preset $name is not one of CMakePresets.json"
  done
  while IFS= read -r picked; do
    grep -qE -- "^$picked" <<<"$browser_tests" ||
      fail "$document:$(grep -nF -- "-R '$picked" "$document" | cut -d: -f1 | head -n 1): -R '$picked' picks no browser test that the build makes"
  done < <(normal "$document" | grep -oE -- "-R '(chromium|firefox|webkit): [^']*'" | cut -c5- | sed "s/'\$//")
done

# File names: every word of a code span in the Markdown documents' prose
# that names a file or a folder (a path, or a name with a file's ending;
# a URL names none here) is one of the sources, by its path, a pattern of
# paths or the name of one; or else a name that one of the sources other
# than the documents and this file gives it, as the build that makes it
# or the script that reads it does (where a word in capitals, VERSION
# say, stands for any text, with the hyphen, dot or underscore beside it,
# and ~ for $HOME); or one that a from: comment names.
sources=$(find . \( -path ./build -o -path ./dist -o -path ./.git -o -name node_modules \) -prune -o \
  \( -type d -exec sh -c 'printf "%s/\n" "$@"' sh {} + -o -print \) | sed 's|^\./||' | grep .)
others=()
while IFS= read -r file; do
  [[ " ${documents[*]} tests/documented_facts.sh " == *" $file "* ]] || others+=("$file")
done < <(grep -v '/$' <<<"$sources")
# The ERE of a name as a pattern of paths: * and ? within a folder.
pattern() { sed 's/[][\.^$+(){}|]/\\&/g; s/\*/[^\/]*/g; s/?/[^\/]/g' <<<"$1"; }
# The longest stretch of a name with no word in capitals.
stretch() { sed -E 's/[-_.]*[A-Z][A-Z]+[-_.]*/\n/g' <<<"$1" | awk 'length > length(best) { best = $0 } END { print best }'; }
ending='md|sh|mjs|js|cpp|h|json|txt|html|css|svg|png|webmanifest|zip|deb|tar\.gz|exe|map|in|6|log'
for document in README.md CONTRIBUTING.md doc/*.md; do
  while IFS=: read -r line name from; do
    [[ $name =~ ^[~./A-Za-z0-9_*?-]+$ && $name != *://* ]] || continue
    [[ $name =~ [A-Za-z0-9_*]/|/[A-Za-z0-9_*]|[A-Za-z0-9_*]\.($ending)/?$ ]] || continue
    name=${name%/}
    if [[ $name == */* ]]; then
      grep -qxE "$(pattern "$name")/?" <<<"$sources" && continue
    else
      grep -qE "(^|/)$(pattern "$name")/?\$" <<<"$sources" && continue
    fi
    # A name given outside the sources: by its whole path where it starts
    # at / or ~, or else by its last part; the longest stretch of that with
    # no word in capitals, or of the whole path where the last part is one.
    given=${name/#\~\//\$HOME/}
    [[ $given == /* || $given == '$HOME/'* ]] || given=$(stretch "${given##*/}")
    ((${#given} >= 3)) || given=$(stretch "$name")
    ((${#given} >= 3)) && grep -qE -- "(^|[^A-Za-z0-9_.])$(pattern "$given")([^A-Za-z0-9_-]|\$)" "${others[@]}" && continue
    [[ $from == *": "*"$name"* ]] && continue
    fail "$document:$line: \`$name\` names no file of the sources, and nothing but the documents names it: mend the name, or say where it comes from"
  done < <(awk '/^[ \t]*<!-- from: / { from = from " " $0 } /^$/ { from = "" } /^```/ { code = !code; from = ""; next }
               !code { text = $0
                 while (match(text, /`[^`]+`/)) {
                   n = split(substr(text, RSTART + 1, RLENGTH - 2), words, " ")
                   for (i = 1; i <= n; i++) print NR ":" words[i] ":" from
                   text = substr(text, RSTART + RLENGTH) } }' "$document")
done

((failed == 0)) && echo "documented_facts: every copy of a fact the same as where it lives"
exit $failed
