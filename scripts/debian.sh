# SPDX-License-Identifier: MIT
# The Debian tools' options, written once: sourced by scripts/build_deb.sh
# and scripts/release.sh, and by the checks that build or play in Debian
# roots. Every root is made by mmdebstrap as an ordinary user, in a user
# namespace of its own (with the subordinate ids of /etc/subuid and
# /etc/subgid), from the Debian archive that mmdebstrap picks by default,
# and kept as a tarball; each use of it is a fresh copy, thrown away after.
# Nothing here needs root.
debian_sources=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# debian_codename NUMBER: the code name of Debian 11, 12 or 13.
debian_codename() {
  case $1 in
    11) echo bullseye ;;
    12) echo bookworm ;;
    13) echo trixie ;;
    *) echo "debian: no Debian $1 here; the releases are 11, 12 and 13" >&2; return 1 ;;
  esac
}

# debian_check_user NAME: stops NAME, at once, where its Debian roots could
# not be made: as root (sbuild builds as an ordinary user), for a user with
# no subordinate ids, or without the tools. It says what to do instead: the
# two commands of doc/downloads.md.
debian_check_user() {
  local user problem=""
  user=$(id -un 2>/dev/null || id -u)
  if ((EUID == 0)); then
    problem="it runs as root, and Debian's tools build packages as an ordinary user"
  elif ! grep -qE "^($user|$(id -u)):" /etc/subuid 2>/dev/null ||
       ! grep -qE "^($user|$(id -u)):" /etc/subgid 2>/dev/null; then
    problem="the user $user has no subordinate ids in /etc/subuid and /etc/subgid, which mmdebstrap and sbuild need to make their roots"
  else
    local tool
    for tool in mmdebstrap sbuild autopkgtest newuidmap zstd dpkg-source; do
      command -v "$tool" >/dev/null ||
        { problem="$tool is not installed"; break; }
    done
  fi
  [[ -z $problem ]] && return 0
  local who=$user
  ((EUID != 0)) || who=USER
  cat >&2 <<EOF
$1: cannot build the Debian packages: $problem.
Run it as an ordinary user. Once, as root, install the tools and give that
user subordinate ids (doc/downloads.md, "Building the packages as Debian does"):
  apt-get install mmdebstrap sbuild autopkgtest uidmap zstd dpkg-dev git
  grep "^$who:" /etc/subuid || usermod --add-subuids 200000-265535 --add-subgids 200000-265535 "$who"
EOF
  [[ $who != USER ]] || echo "where USER is the name of that user." >&2
  return 1
}

# debian_version: the version of the first entry of debian/changelog, read
# as the build reads it, with no Debian tool.
debian_version() {
  sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$debian_sources/debian/changelog"
}

# The architectures the packages are built for unless told others.
debian_arches=(amd64 arm64)

# debian_root_tarball NUMBER VARIANT TARBALL [PACKAGES [ARCHES [OPTION...]]]:
# makes a minimal root of that release (mmdebstrap's VARIANT, with PACKAGES,
# a comma-separated list, installed, for ARCHES, a comma-separated list
# whose first is this machine's) as TARBALL.
debian_root_tarball() {
  local codename
  codename=$(debian_codename "$1") || return 1
  mkdir -p "$(dirname "$3")"
  mmdebstrap --quiet --mode=unshare --variant="$2" ${4:+--include="$4"} ${5:+--architectures="$5"} \
    "${@:6}" "$codename" "$3" >&2
}

# debian_build_root NUMBER [ARCH...]: the tarball of a minimal build root of
# that release, for building for this machine and for each ARCH
# (debian_arches unless named), that sbuild and autopkgtest start from,
# kept where sbuild keeps its roots (~/.cache/sbuild, or $TOLVANE_ROOTS).
# It holds the package lists of the day it was made, and every build from
# it installs what they list, without updating them first: two builds from
# one root, whenever they run, are built with the same packages. A root a
# day old is made afresh on its next use, with the packages of that day.
# It holds apt's own solver: the sbuild of Debian 12 copies in this
# machine's for a cross-build otherwise, and a newer root cannot run that.
debian_build_root() {
  local release=$1 codename arches tarball made
  codename=$(debian_codename "$release") || return 1
  shift
  (($#)) || set -- "${debian_arches[@]}"
  arches=$({ dpkg --print-architecture; printf '%s\n' "$@" | sort; } | awk '!seen[$0]++' | paste -sd,)
  tarball=${TOLVANE_ROOTS:-$HOME/.cache/sbuild}/$codename-${arches//,/+}.tar.zst
  if [[ ! -s $tarball || -n $(find "$tarball" -mmin +1440) ]]; then
    made=${tarball%.tar.zst}.new.tar.zst  # mmdebstrap packs as the name ends
    debian_root_tarball "$release" buildd "$made" apt-utils "$arches" --skip=cleanup/apt/lists || return 1
    mv "$made" "$tarball"
  fi
  echo "$tarball"
}

# debian_in_root NUMBER TARBALL SCRIPT [PATH...]: runs SCRIPT, a bash
# script, in a fresh copy of TARBALL, a root of that release, as root in an
# empty environment, in /build, where the files and folders PATH are copied
# first. The copy is thrown away after. Fails when the script fails.
# mmdebstrap makes the copy: its devices, /proc and /sys are mounted as in
# any root it makes (the tarball's device nodes are left out, since a user
# namespace may not make them), and the host's name service is copied in.
# The tarball is uploaded, as the namespace's root may not read the folder
# it is kept in.
debian_in_root() {
  local codename script status=0
  codename=$(debian_codename "$1") || return 1
  script=$(mktemp -d)
  printf '%s\n' "$3" >"$script/run.sh"
  mmdebstrap --quiet --mode=unshare --variant=custom --skip=update \
    --setup-hook="upload $2 /root.tar" \
    --setup-hook='tar --exclude="./dev/*" -C "$1" -xf "$1/root.tar" && rm "$1/root.tar"' \
    --customize-hook='mkdir "$1/build"' \
    --customize-hook="copy-in $script/run.sh ${*:4} /build" \
    --customize-hook='chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/bash -c "cd /build && exec bash run.sh"' \
    "$codename" /dev/null || status=$?
  rm -rf "$script"
  return $status
}

# debian_sbuild NUMBER ROOT ARCH DSC [--no-tests]: builds the binary
# packages of DSC for ARCH (cross-built where it is not this machine's) with
# sbuild, in ROOT, a build root of that release that holds ARCH
# (debian_build_root's), with lintian after (failing on an error or a
# warning, showing pedantic findings too), and autopkgtest on this
# machine's architecture. --no-tests builds with the nocheck profile and
# skips lintian and autopkgtest: for a second build of packages that were
# built and checked already. The packages and sbuild's log land in the
# current folder; the distribution is the changelog's, as lintian expects.
debian_sbuild() {
  local root=$2 arch=$3 options native
  native=$(dpkg --print-architecture)
  options=(--chroot-mode=unshare --chroot="$root" --no-clean-source
    --no-apt-update --no-apt-upgrade --no-apt-distupgrade
    --dist="$(dpkg-parsechangelog -l "$debian_sources/debian/changelog" -S Distribution)")
  if [[ ${5:-} == --no-tests ]]; then
    # A cross-build has the nocheck profile anyway, with sbuild's own.
    [[ $arch != "$native" ]] || options+=(--profiles=nocheck)
    options+=(--no-run-lintian --no-run-autopkgtest)
  else
    options+=(--run-lintian --lintian-opts="--fail-on error,warning --pedantic")
    # The packaging follows Debian 13's policy, which Debian 12's lintian
    # does not know yet and warns of, as it does for every backport.
    if (($1 < 13)); then
      options+=(--lintian-opt=--suppress-tags=newer-standards-version)
    fi
    if [[ $arch == "$native" ]]; then
      options+=(--run-autopkgtest --autopkgtest-root-arg= --autopkgtest-opts="-- unshare --tarball $root")
    fi
  fi
  if [[ $arch != "$native" ]]; then
    options+=(--host="$arch")
  fi
  sbuild "${options[@]}" "$4"
}
