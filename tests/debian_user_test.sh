#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The scripts that build Debian packages stop at once, before any build,
# where they cannot make their roots, and say what to do: run as root, and
# run by a user with no subordinate ids (nobody). Root is had in a user
# namespace, and nobody through one or, as root, by setpriv; where neither
# can be had here, that case is skipped, saying so (and the whole test,
# status 77, when every case is).
# Usage: tests/debian_user_test.sh
set -uo pipefail
cd "$(dirname "$0")/.."
failed=0
ran=0
# What to do, as doc/downloads.md says it (.ci/lists.sh holds its
# commands): install the tools, and give the user subordinate ids.
source .ci/lists.sh
readme=${ci_commands[debian-tools]}

# as WHO COMMAND...: runs the command as root or as nobody, or returns 125
# when that cannot be done here.
as() {
  local who=$1
  shift
  if [[ $who == root ]]; then
    if ((EUID == 0)); then "$@"; return; fi
    unshare --map-root-user true 2>/dev/null || return 125
    unshare --map-root-user "$@"
  else
    if ((EUID == 0)); then
      setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null || return 125
      setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
      return
    fi
    unshare --map-user=65534 --map-group=65534 true 2>/dev/null || return 125
    unshare --map-user=65534 --map-group=65534 "$@"
  fi
}

# Each gets an output folder, which release.sh refuses as an argument: a
# script without its check ends at its usage line, never in a build. The
# tools a build starts with are stand-ins that note being started: "at
# once" is before any of them, whatever the machine's speed; a stop after
# a minute is taken for a hang.
for script in scripts/release.sh scripts/build_deb.sh; do
  for who in root nobody; do
    out=$(mktemp -d)
    chmod 777 "$out"
    mkdir "$out/bin"
    for tool in git cmake dpkg-parsechangelog dpkg-source mmdebstrap sbuild; do
      printf '#!/bin/sh\necho %s >>"%s/started"\nexit 1\n' "$tool" "$out" >"$out/bin/$tool"
      chmod 755 "$out/bin/$tool"
    done
    as "$who" env PATH="$out/bin:$PATH" timeout 60 bash "$script" "$out/packages" >"$out/stdout" 2>"$out/stderr"
    status=$?
    if ((status == 125)); then
      if [[ $who == root ]]; then
        how="no user namespace that maps this user to root (unshare --map-root-user)"
      elif ((EUID == 0)); then
        how="no setpriv that can become nobody"
      else
        how="no user namespace that maps this user to nobody (unshare --map-user)"
      fi
      echo "debian_user: SKIPPED $script as $who: this machine has $how; sudo is not tried, as a test must not ask for a password"
      rm -rf "$out"
      continue
    fi
    ran=$((ran + 1))
    case $who in
      root) reason="it runs as root"; name=USER ;;
      nobody) reason="has no subordinate ids in /etc/subuid and /etc/subgid"; name=nobody ;;
    esac
    why=""
    ((status == 1)) || why+=" status $status, not 1;"
    [[ ! -s $out/started ]] || why+=" started $(paste -sd' ' "$out/started");"
    grep -q "cannot build the Debian packages: .*$reason" "$out/stderr" || why+=" no reason given;"
    while IFS= read -r line; do
      grep -qxF "  ${line//\$USER/$name}" "$out/stderr" || why+=" not doc/downloads.md's command: ${line//\$USER/$name};"
    done <<<"$readme"
    [[ ! -s $out/stdout && ! -e $out/packages ]] || why+=" began work;"
    if [[ -n $why ]]; then
      echo "debian_user: $script as $who:$why" >&2
      sed 's/^/  stderr: /' "$out/stderr" >&2
      failed=1
    else
      echo "debian_user: $script as $who stops at once, saying why and what to do"
    fi
    rm -rf "$out"
  done
done
if ((ran == 0)); then
  echo "debian_user: every case skipped"
  exit 77
fi
exit $failed
