# SPDX-License-Identifier: MIT
# Throwaway Debian roots, for building and testing on a fresh system of a
# given release: sourced by the scripts that need one. A minimal root per
# release is made once with debootstrap, from the Debian archive this
# machine installs from, and kept in $TOLVANE_ROOTS (build/roots unless
# set); each use gets a copy of it that holds nothing else. Needs root.

# The Debian archive in this machine's apt sources.
debian_mirror() {
  local mirror
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v security | head -n 1 || true)
  if [[ -z $mirror && -f /etc/apt/sources.list ]]; then
    mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) [a-z]* .*main.*/\2/p' \
      /etc/apt/sources.list | grep -v security | head -n 1)
  fi
  [[ -n $mirror ]] || { echo "debian_root: no Debian archive in this machine's apt sources" >&2; return 1; }
  echo "$mirror"
}

# root_fresh RELEASE DIR [--terminals]: makes DIR a fresh minimal root of
# RELEASE, with /proc mounted, and a new set of pseudo-terminals when
# asked. Tests that need a terminal skip where there is none, as on some
# build servers.
root_fresh() {
  local release=$1 dir=$2 base
  base=${TOLVANE_ROOTS:-$PWD/build/roots}/$release
  if [[ ! -x $base/bin/bash ]]; then
    ((EUID == 0)) || { echo "debian_root: needs root, for debootstrap and chroot" >&2; return 1; }
    rm -rf "$base"
    mkdir -p "$base"
    local start=$SECONDS mirror
    mirror=$(debian_mirror)
    debootstrap --variant=minbase "$release" "$base" "$mirror" >"$base.log" 2>&1 ||
      { tail -n 20 "$base.log" >&2; rm -rf "$base"; return 1; }
    echo "debian_root: minimal $release root made in $((SECONDS - start)) s"
  fi
  mkdir -p "$(dirname "$dir")"
  cp -a "$base" "$dir"
  cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
  mount -t proc proc "$dir/proc"
  if [[ ${3:-} == --terminals ]]; then
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$dir/dev/pts"
    rm -f "$dir/dev/ptmx"
    ln -s pts/ptmx "$dir/dev/ptmx"
  fi
}

# root_run DIR [--as USER] COMMAND: runs a shell command in the root, as
# root or USER, in an empty environment but for what a login would set.
root_run() {
  local dir=$1 ids=0:0 home=/root
  shift
  if [[ $1 == --as ]]; then
    ids=$(chroot "$dir" id -u "$2"):$(chroot "$dir" id -g "$2") home=/home/$2
    shift 2
  fi
  chroot --userspec="$ids" "$dir" /usr/bin/env -i HOME="$home" LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "$1"
}

# root_build_deb DIR SOURCE [ARCH]: builds the Debian packages of the
# source tree at SOURCE, a folder in the root, as Debian builds them: the
# build dependencies installed with apt-get build-dep, then
# dpkg-buildpackage as an ordinary user, which runs the tests. For another
# architecture ARCH, cross-built with the nocheck profile, since its tests
# cannot run here. The packages land in SOURCE's parent folder.
root_build_deb() {
  local dir=$1 source=$2 arch=${3:-} cross_deps='' cross_build=''
  if [[ -n $arch && $arch != $(root_run "$dir" 'dpkg --print-architecture') ]]; then
    cross_deps="--host-architecture $arch --build-profiles cross,nocheck"
    cross_build="--host-arch=$arch --build-profiles=cross,nocheck"
    root_run "$dir" "dpkg --add-architecture $arch"
  fi
  root_run "$dir" "set -e
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    cd '$source'
    apt-get build-dep -y -qq --no-install-recommends $cross_deps ./ >/dev/null
    ${cross_deps:+apt-get install -y -qq --no-install-recommends crossbuild-essential-$arch libc6-dev:$arch libstdc++6:$arch >/dev/null}
    id builder >/dev/null 2>&1 || useradd --create-home builder
    chown -R builder:builder '$(dirname "$source")'"
  root_run "$dir" --as builder "cd '$source' &&
    DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc -b $cross_build"
}

# root_remove DIR: unmounts what root_fresh mounted there, and removes it.
root_remove() {
  findmnt -rno TARGET | grep "^$1/" | sort -r | xargs -r umount -l
  rm -rf --one-file-system "$1"
}
