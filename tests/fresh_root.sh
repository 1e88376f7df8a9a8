#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's play and test commands on fresh machines, exactly as the
# README shows them; after the play command, its install command; and
# after the test command, CONTRIBUTING.md's: the one-test commands, the
# fuzzer's and the benchmarks', which must stop at once naming the
# packages they need, and the browser case's, or where CMake is too old
# for the presets, its first step, which must say so. For each Debian
# release given (11, 12 and 13 by default), a minimal root made by
# mmdebstrap (scripts/debian.sh), and each command in a fresh copy of it,
# holding nothing but the current commit, where the command runs as root
# in an empty environment. The play command gets its answers piped in.
# Fails when a command fails, when the game did not play, or when the
# README's build turns warnings into errors.
# Usage: tests/fresh_root.sh [RELEASE...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian.sh
source .ci/lists.sh
releases=("$@")
((${#releases[@]})) || releases=(11 12 13)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git archive --prefix=tolvane-words/ HEAD | tar -xf - -C "$work"
printf 'x\nno\n' >"$work/answers"
# CONTRIBUTING.md's commands after the test command: its one-test
# commands, each of which must find its test and pass, and the documents'
# check run alone; then the fuzzer's and the benchmarks', on a machine
# with neither's tools; then, where this CMake reads the presets, the
# browser case's install line as root, answered yes (with this machine's
# own certificate authorities, as a machine on its network trusts them),
# the case, a file's cases by hand and the list of every browser test;
# and where it does not, the case's first step, which must say what it
# needs.
cat >"$work/contributing.sh" <<EOF
set -e
${ci_commands[one-test]}
bash tests/documented_facts.sh
for command in 'tests/fuzz/run.sh 10:${ci_packages[fuzz]}' 'bench/run.sh:${ci_packages[bench]}'; do
  said=\$(\${command%%:*} 2>&1) && { echo "fresh_root: \${command%%:*} ran without its tools"; exit 1; }
  grep -qF "Debian's packages \${command#*:}" <<<"\$said" ||
    { echo "fresh_root: \${command%%:*} did not name the packages it needs: \$said"; exit 1; }
  echo "fresh_root: \${command%%:*} stops, naming the packages it needs"
done
if cmake --list-presets >/dev/null 2>&1; then
  mkdir -p /usr/local/share/ca-certificates
  cp ../*.crt /usr/local/share/ca-certificates/ 2>/dev/null || true
  yes | ${ci_commands[browser-case-install]}
  ${ci_commands[browser-case]}
  ${ci_commands[cases-by-hand]}
  ctest --preset web -N -L browser | grep -q '^Total Tests: [1-9]'
  echo "fresh_root: the browser case, a file's cases by hand and the list of every browser test did"
else
  said=\$(cmake --preset web 2>&1) && { echo "fresh_root: the web preset configured on CMake \$(cmake --version)"; exit 1; }
  grep -q "needs CMake [0-9.]* or later" <<<"\$said" ||
    { echo "fresh_root: cmake --preset web did not say which CMake it needs: \$said"; exit 1; }
  echo "fresh_root: cmake --preset web stops, saying which CMake it needs"
fi
echo "fresh_root: CONTRIBUTING.md's commands did what it says"
EOF
# After the play command, the README's install command, which must put
# the game and its manual under /usr/local, the game on the PATH.
cat >"$work/install.sh" <<EOF
set -e
${ci_commands[install]}
ls /usr/local/bin/tolvane-words /usr/local/share/man/man6/tolvane-words.6
tolvane-words <../answers | grep -q '^Wrong word!\$'
echo "fresh_root: the README's install command installed the game and its manual"
EOF
# This machine's own certificate authorities.
shopt -s nullglob
authorities=(/usr/local/share/ca-certificates/*.crt)
shopt -u nullglob

# in_fresh_root RELEASE TAG [THEN]: the README's command tagged TAG (play
# or test, as .ci/lists.sh has them), in a fresh copy of the release's
# root, and where it passed, the script THEN.sh made above; the output in
# $log, ending with a line "status N".
in_fresh_root() {
  log=$work/$1-$2.log
  debian_in_root "$1" "$work/$1.tar" "
    cd tolvane-words
    status=0
    { ${ci_commands[$2]}; } <../answers || status=\$?
    if [[ -n '${3:-}' && \$status == 0 ]]; then
      echo 'fresh_root: then ${3:-}.sh'
      bash ../${3:-none}.sh || status=\$?
    fi
    # A warning that a newer compiler adds must not fail the README's build.
    if grep -qs -- -Werror build/*/CMakeFiles/*/flags.make; then
      echo 'fresh_root: the command builds with warnings as errors'
      status=3
    fi
    echo status \$status" "$work/tolvane-words" "$work/answers" "$work/contributing.sh" "$work/install.sh" "${authorities[@]}" >"$log" 2>&1 || true
}

# check_release RELEASE: both commands on that release; says how they went,
# and fails when one did not do what the README says.
check_release() {
  local release=$1 start failed=0
  start=$SECONDS
  debian_root_tarball "$release" minbase "$work/$release.tar"
  echo "fresh_root: Debian $release: a minimal root in $((SECONDS - start)) s"
  start=$SECONDS
  in_fresh_root "$release" play install
  grep '^tolvane-words:' "$log" || true
  grep -v '^status ' "$log" | tail -n 10
  echo "fresh_root: Debian $release: play command, then install: $(tail -n 1 "$log") in $((SECONDS - start)) s"
  if [[ $(tail -n 1 "$log") != "status 0" ]] || ! grep -q '^Wrong word!$' "$log" ||
    ! grep -q '(yes/no) Exiting the application\.$' "$log" ||
    ! grep -q "^fresh_root: the README's install command installed" "$log"; then
    echo "fresh_root: Debian $release: the play command did not build and play the game, or the install command failed"
    failed=1
  fi

  start=$SECONDS
  in_fresh_root "$release" test contributing
  grep '^tolvane-words:' "$log" || true
  grep -v '^status ' "$log" | grep -E 'tests passed|Skipped|Total Test time|No tests were found|^fresh_root:' || true
  echo "fresh_root: Debian $release: test command, then CONTRIBUTING.md's: $(tail -n 1 "$log")" \
    "in $((SECONDS - start)) s"
  if [[ $(tail -n 1 "$log") != "status 0" ]] || ! grep -q "^fresh_root: CONTRIBUTING.md's commands did what it says$" "$log"; then
    grep -E 'Failed|Error|error|No tests' "$log" | tail -n 20 || true
    echo "fresh_root: Debian $release: the test command or one of CONTRIBUTING.md's failed"
    failed=1
  fi
  rm -f "$work/$release.tar"
  return $failed
}

# The releases side by side: much of each is waiting for apt and dpkg, and
# the README's builds use one core each. Their reports follow in turn.
jobs=()
for release in "${releases[@]}"; do
  check_release "$release" >"$work/$release.report" 2>&1 &
  jobs+=($!)
done
failed=0
for i in "${!releases[@]}"; do
  wait "${jobs[$i]}" || failed=1
  cat "$work/${releases[$i]}.report"
done
((failed == 0)) || echo "fresh_root: a README command failed on a fresh root" >&2
exit $failed
