#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's play and test commands on fresh machines, exactly as
# the README shows them: makes a minimal Debian 12 root with debootstrap,
# then for each command a copy of it that holds nothing but a clone of this
# commit, and runs the command there in chroot, as root, with an empty
# environment. The play command gets its answers piped in. Needs root,
# debootstrap, and Debian's packages through this machine's apt sources.
# Usage: tests/fresh_root.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ((EUID != 0)); then
  echo "fresh_root: needs root, for debootstrap and chroot" >&2
  exit 1
fi

# The Debian archive this machine installs from, as its apt sources say.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v security | head -n 1 || true)
if [[ -z $mirror && -f /etc/apt/sources.list ]]; then
  mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list |
    head -n 1)
fi
[[ -n $mirror ]] || { echo "fresh_root: no Debian archive in this machine's apt sources" >&2; exit 1; }

work=$(mktemp -d /var/tmp/tolvane-fresh-root.XXXXXX)
cleanup() {
  findmnt -rno TARGET | grep "^$work/" | sort -r | xargs -r umount -l
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

start=$SECONDS
debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
echo "fresh_root: minimal Debian 12 root made in $((SECONDS - start)) s"

# fresh NAME: a copy of the base root with a clone of this commit in
# /root/tolvane-words, and the kernel's file systems the tests use.
fresh() {
  local root=$work/$1
  cp -a "$work/base" "$root"
  git clone -q . "$root/root/tolvane-words"
  mount -t proc proc "$root/proc"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
  rm -f "$root/dev/ptmx"
  ln -s pts/ptmx "$root/dev/ptmx"
}

# in_root NAME COMMAND: runs a README command in that root's clone.
in_root() {
  chroot "$work/$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/tolvane-words && $2"
}

failed=0
play=$(tests/readme_command.sh Play)
fresh play
start=$SECONDS
status=0
printf 'x\nno\n' | in_root play "$play" >"$work/play.log" 2>&1 || status=$?
echo "fresh_root: \$ $play   (answers: x, no)"
grep '^tolvane-words:' "$work/play.log" || true
tail -n 12 "$work/play.log"
echo "fresh_root: play command: status $status in $((SECONDS - start)) s"
if [[ $status -ne 0 ]] || ! grep -q '^Wrong word!$' "$work/play.log" ||
  [[ $(tail -n 1 "$work/play.log") != *"(yes/no) Exiting the application." ]]; then
  echo "fresh_root: the play command did not build and play the game" >&2
  failed=1
fi

test_command=$(tests/readme_command.sh Test)
fresh test
start=$SECONDS
status=0
in_root test "$test_command" </dev/null >"$work/test.log" 2>&1 || status=$?
echo "fresh_root: \$ $test_command"
grep '^tolvane-words:' "$work/test.log" || true
tail -n 6 "$work/test.log"
echo "fresh_root: test command: status $status in $((SECONDS - start)) s"
if [[ $status -ne 0 ]]; then
  grep -E 'Failed|Error' "$work/test.log" | tail -n 20 >&2 || true
  echo "fresh_root: the test command failed" >&2
  failed=1
fi
exit $failed
