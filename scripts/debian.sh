# SPDX-License-Identifier: MIT
# The Debian tools' options, written once: sourced by scripts/build_deb.sh
# and by the checks that build or play in Debian roots. Every root is made by
# mmdebstrap as an ordinary user, in a user namespace of its own (with the
# subordinate ids of /etc/subuid and /etc/subgid), from the Debian archive
# that mmdebstrap picks by default. Nothing here needs root.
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

# debian_build_root NUMBER: the tarball of a minimal build root of that
# release that sbuild and autopkgtest start from, made once and kept where
# sbuild keeps its roots (~/.cache/sbuild, or $TOLVANE_ROOTS). sbuild brings
# it up to date before each build. It holds apt's own solver: the sbuild of
# Debian 12 copies in this machine's for a cross-build otherwise, and a
# newer root cannot run that.
debian_build_root() {
  local codename tarball
  codename=$(debian_codename "$1") || return 1
  tarball=${TOLVANE_ROOTS:-$HOME/.cache/sbuild}/$codename-$(dpkg --print-architecture).tar.zst
  if [[ ! -s $tarball ]]; then
    mkdir -p "$(dirname "$tarball")"
    mmdebstrap --quiet --mode=unshare --variant=buildd --include=apt-utils \
      "$codename" "$tarball" >&2 || return 1
  fi
  echo "$tarball"
}

# debian_fresh_root NUMBER VARIANT PACKAGES SCRIPT [PATH...]: runs SCRIPT, a
# bash script, in a new minimal root of that release (mmdebstrap's VARIANT,
# with PACKAGES, a comma-separated list, installed), as root in an empty
# environment, in /build, where the files and folders PATH are copied
# first. The root is thrown away after. Fails when the script fails.
debian_fresh_root() {
  local codename script status=0
  codename=$(debian_codename "$1") || return 1
  script=$(mktemp -d)
  printf '%s\n' "$4" >"$script/run.sh"
  mmdebstrap --quiet --mode=unshare --variant="$2" ${3:+--include="$3"} \
    --customize-hook='mkdir "$1/build"' \
    --customize-hook="copy-in $script/run.sh ${*:5} /build" \
    --customize-hook='chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/bash -c "cd /build && exec bash run.sh"' \
    "$codename" /dev/null || status=$?
  rm -rf "$script"
  return $status
}

# debian_sbuild NUMBER ARCH DSC: builds the binary packages of DSC for ARCH
# (cross-built where it is not this machine's) with sbuild in the release's
# build root, with lintian after (failing on an error or a warning, showing
# pedantic findings too), and autopkgtest on this machine's architecture.
# The packages and sbuild's log land in the current folder; the
# distribution is the changelog's, as lintian expects it.
debian_sbuild() {
  local root options
  root=$(debian_build_root "$1") || return 1
  options=(--chroot-mode=unshare --chroot="$root" --no-clean-source
    --dist="$(dpkg-parsechangelog -l "$debian_sources/debian/changelog" -S Distribution)"
    --run-lintian --lintian-opts="--fail-on error,warning --pedantic")
  # The packaging follows Debian 13's policy, which Debian 12's lintian
  # does not know yet and warns of, as it does for every backport.
  if (($1 < 13)); then
    options+=(--lintian-opt=--suppress-tags=newer-standards-version)
  fi
  if [[ $2 == "$(dpkg --print-architecture)" ]]; then
    options+=(--run-autopkgtest --autopkgtest-root-arg= --autopkgtest-opts="-- unshare --tarball $root")
  else
    options+=(--host="$2")
  fi
  sbuild "${options[@]}" "$3"
}
