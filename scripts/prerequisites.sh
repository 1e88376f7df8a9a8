#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes sure this machine can build the game: for "play", CMake 3.18 or
# later (Debian 11's), make and a C++ compiler; for "test", GoogleTest as
# well. What is missing is installed with apt-get where there is one
# (through sudo when not root), after saying what; elsewhere the script
# names it and stops.
# When everything is there it installs nothing and needs no root.
# Usage: scripts/prerequisites.sh play|test
set -euo pipefail

purpose=${1:-}
if [[ $purpose != play && $purpose != test ]]; then
  echo "usage: scripts/prerequisites.sh play|test" >&2
  exit 2
fi

say() { echo "tolvane-words: $*" >&2; }

cmake_new_enough() {
  command -v cmake >/dev/null 2>&1 || return 1
  local version
  version=$(cmake --version | sed -n '1s/^[^0-9]*\([0-9][0-9.]*\).*/\1/p')
  [[ $(printf '%s\n' 3.18 "$version" | sort -V | head -n 1) == 3.18 ]]
}

# GoogleTest and GoogleMock for CMake: Debian's packages where dpkg keeps
# the list, or their CMake files where other systems put them.
googletest_found() {
  if command -v dpkg-query >/dev/null 2>&1; then
    local package
    for package in libgtest-dev libgmock-dev; do
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || return 1
    done
    return 0
  fi
  local config
  for config in /usr/lib*/cmake/GTest /usr/lib/*/cmake/GTest /usr/local/lib*/cmake/GTest \
                /opt/homebrew/lib/cmake/GTest; do
    [[ -f $config/GTestConfig.cmake ]] && return 0
  done
  return 1
}

# What is missing, by its Debian package names and by what it is.
packages=()
names=()
cmake_new_enough || { packages+=(cmake); names+=("CMake 3.18 or later"); }
command -v make >/dev/null 2>&1 || { packages+=(make); names+=("make"); }
command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 ||
  command -v clang++ >/dev/null 2>&1 || { packages+=(g++); names+=("a C++20 compiler (g++ 10 or clang++ 14, or later)"); }
if [[ $purpose == test ]] && ! googletest_found; then
  packages+=(libgtest-dev libgmock-dev)
  names+=("GoogleTest and GoogleMock, with their CMake files")
fi
((${#packages[@]})) || exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  list=$(printf '%s; ' "${names[@]}")
  say "missing: ${list%; }."
  say "install them with this system's package manager, then run the command again."
  exit 1
fi
as_root=()
if [[ $(id -u) != 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    say "missing: ${packages[*]}; installing them needs root: run as root, or install sudo."
    exit 1
  fi
  as_root=(sudo)
fi
say "installing with apt-get: ${packages[*]}"
# Answers piped to the game must not be read by the installer.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${packages[@]}" </dev/null >/dev/null
if ! cmake_new_enough; then
  say "this system's CMake is older than 3.18; install CMake 3.18 or later, then run the command again."
  exit 1
fi
