#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks scripts/prerequisites.sh against stand-ins for the system's tools
# (cmake, make, g++, dpkg-query, apt-get, sudo, id), put first on a PATH
# that holds nothing else but the shell's basic commands: it must install
# exactly what is missing, through sudo when not root, or say what to
# install. Nothing is installed for real, and nothing needs root.
set -euo pipefail
script=$(cd "$(dirname "$0")/.." && pwd)/scripts/prerequisites.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/basic"
for tool in bash env sed sort head grep cat cp; do
  ln -s "$(command -v "$tool")" "$work/basic/$tool"
done

# stand_in NAME BODY: a command that runs BODY, with $state the case's folder.
stand_in() {
  printf '#!%s\nstate=%q\n%s\n' "$(command -v bash)" "$state" "$2" >"$state/bin/$1"
  chmod +x "$state/bin/$1"
}

# A machine as a case describes it: the CMake version ("" for none), the
# Debian packages installed, the user, and whether apt-get and sudo exist.
# apt-get logs its calls, and installing cmake gives the version in
# $state/cmake-after.
machine() {
  local cmake_version=$1 installed=$2 user=$3 tools=$4
  state=$work/case$((++cases))
  mkdir -p "$state/bin"
  printf '%s\n' $installed >"$state/installed"
  echo "$cmake_version" >"$state/cmake-version"
  echo "$cmake_version" >"$state/cmake-after"
  [[ -z $cmake_version ]] || stand_in cmake 'echo "cmake version $(cat "$state/cmake-version")"'
  stand_in make ':'
  stand_in g++ ':'
  stand_in id 'echo '"$user"
  stand_in dpkg-query 'grep -qx "${@: -1}" "$state/installed" && echo "install ok installed"'
  if [[ $tools == *apt-get* ]]; then
    stand_in apt-get 'echo "apt-get $*" >>"$state/log"
      [[ " $* " != *" cmake "* ]] || cp "$state/cmake-after" "$state/cmake-version"'
  fi
  if [[ $tools == *sudo* ]]; then
    stand_in sudo 'echo "sudo $1" >>"$state/log"; "$@"'
  fi
}

failed=0
# check PURPOSE STATUS SAID APT-LOG: runs the script on the last machine.
check() {
  local status=0 said
  said=$(PATH=$state/bin:$work/basic "$script" "$1" 2>&1) || status=$?
  local log
  log=$(cat "$state/log" 2>/dev/null || true)
  if [[ $status -ne $2 || $said != "$3" || $log != "$4" ]]; then
    echo "prerequisites_test: case $cases ($1): status $status, said:" >&2
    echo "$said" >&2
    echo "apt-get and sudo calls:" >&2
    echo "$log" >&2
    failed=1
  fi
}

cases=0
gtest='libgtest-dev libgmock-dev'
# What apt-get is asked to do, for the packages given.
apt_calls() {
  printf 'apt-get update -qq\napt-get install -y -qq --no-install-recommends %s' "$1"
}

# Everything there: nothing said, nothing installed, whoever runs it.
machine 3.25.1 "$gtest" 1000 ''
check test 0 '' ''
machine 3.18.4 '' 1000 ''
check play 0 '' ''

# GoogleTest missing: installed with apt-get, through sudo when not root.
machine 3.25.1 '' 0 apt-get
check test 0 "tolvane-words: installing with apt-get: $gtest" "$(apt_calls "$gtest")"
machine 3.25.1 'libgtest-dev' 1000 'apt-get sudo'
check test 0 "tolvane-words: installing with apt-get: $gtest" \
  "sudo env
apt-get update -qq
sudo env
apt-get install -y -qq --no-install-recommends $gtest"
machine 3.25.1 '' 1000 apt-get
check test 1 "tolvane-words: missing: $gtest; installing them needs root: run as root, or install sudo." ''

# An old CMake that apt-get cannot bring up to date.
machine 3.16.3 "$gtest" 0 apt-get
echo 3.16.3 >"$state/cmake-after"
check play 1 "tolvane-words: installing with apt-get: cmake
tolvane-words: this system's CMake is older than 3.18; install CMake 3.18 or later, then run the command again." \
  "$(apt_calls cmake)"

# Neither the tools nor apt-get: what is missing is named, for any system.
machine '' '' 1000 ''
rm "$state/bin/make" "$state/bin/g++"
check play 1 "tolvane-words: missing: CMake 3.18 or later; make; a C++20 compiler (g++ 10 or clang++ 14, or later).
tolvane-words: install them with this system's package manager, then run the command again." ''

# On a machine with none of it, the script installs what the README says
# it installs: its packages to play, and those to test besides.
readme=$(tr '\n' ' ' <"$(dirname "$script")/../README.md" |
  grep -oE 'installs `[^`]*`' | grep -o '`[^`]*`' | tr -d '`' || true)
for purpose in play test; do
  machine '' '' 0 apt-get
  rm "$state/bin/make" "$state/bin/g++"
  PATH=$state/bin:$work/basic "$script" "$purpose" >/dev/null 2>&1 || true
  installed=$(sed -n 's/^apt-get install -y -qq --no-install-recommends //p' "$state/log")
  expected=$(head -n 1 <<<"$readme")
  [[ $purpose == play ]] || expected=$(paste -sd' ' <<<"$readme")
  if [[ -z $expected || $installed != "$expected" ]]; then
    echo "prerequisites_test: for $purpose on a bare machine it installs \"$installed\"; the README says \"$expected\"" >&2
    failed=1
  fi
done

((failed == 0)) || exit 1
echo "prerequisites_test: $cases machines, each given what it lacked and nothing more"
