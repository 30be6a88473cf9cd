#!/usr/bin/env bash
# Builds the Debian package build/orvane_<version>_amd64.deb from the install rules, configured
# for /usr in a build folder of its own (build-package) with Debian's hardening flags, with its
# library dependencies read from the programs, and checks it; any of these fails the package:
# - lintian reports an error, a warning or a hardening tag;
# - hardening-check finds a protection missing from either program;
# - a file of the package names the build or the source folder;
# - install, remove, purge and install again into a scratch root (dpkg --root, the maintainer
#   scripts run with DPKG_ROOT) leave other than the README says.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh devscripts
source=$(pwd)

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF -DORVANE_WERROR="${ORVANE_WERROR:-OFF}" >/dev/null
# ORVANE_JOBS limits the build's parallel jobs (a small machine, or one busy with other work).
cmake --build build-package --target OrvaneInstalledFiles ${ORVANE_JOBS:+--parallel "$ORVANE_JOBS"}
cpack --config build-package/CPackConfig.cmake -B build-package >/dev/null
deb=$(ls -t build-package/orvane_*_amd64.deb | head -n 1)
mkdir -p build
cp "$deb" build/
deb="build/$(basename "$deb")"
echo "Package: $deb"

fail() {
  echo "package check failed: $*" >&2
  exit 1
}

lintian --fail-on error,warning "$deb"
if lintian "$deb" | grep -q 'hardening-'; then fail "lintian reports a hardening tag"; fi

contents=$(mktemp -d)
root=$(mktemp -d)
trap 'rm -rf "$contents" "$contents.log" "$root"' EXIT
dpkg-deb -x "$deb" "$contents"
# Control-flow protection is compiled in, but the program is marked as having it only when every
# object linked is, and Debian 12 builds glibc's start files without it (its own /usr/bin/ls shows
# the same): that one check cannot pass on this system, so it is left out.
hardening-check --quiet --nocfprotection "$contents/usr/bin/orvane" "$contents/usr/libexec/orvane-input" ||
  fail "hardening-check: $(hardening-check "$contents/usr/bin/orvane" "$contents/usr/libexec/orvane-input")"
if grep -rlF -e "$source/build" -e "$source/" "$contents" >/dev/null; then
  fail "these files name the build or source folder: $(grep -rlF -e "$source/" "$contents" | tr '\n' ' ')"
fi

# A scratch root with an empty package database; the scripts run here with DPKG_ROOT set.
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# Its dependencies are this machine's, not the scratch root's: dpkg's complaints about them are
# kept for a failure.
in_root() {
  dpkg --root="$root" --force-script-chrootless --force-depends --force-not-root "$@" >"$contents.log" 2>&1 ||
    { cat "$contents.log" >&2; return 1; }
}
user_line() { grep -E '^orvane-input:' "$root/etc/passwd" || true; }
wants="$root/etc/systemd/system/sockets.target.wants/orvane-input.socket"

in_root -i "$deb"
first=$(user_line)
[ -n "$first" ] || fail "install made no orvane-input user"
grep -qE '^input:' "$root/etc/group" && fail "the package made the input group"
[ -L "$wants" ] || fail "install did not enable the socket"

in_root -r orvane
[ "$(user_line)" = "$first" ] || fail "remove changed the service's user"
[ -e "$root/etc/systemd/system/orvane-input.socket" ] && fail "remove masked the socket"
[ -e "$root/usr/libexec/orvane-input" ] && fail "remove left the program"

in_root -P orvane
[ "$(user_line)" = "$first" ] || fail "purge removed the service's user, whose uid could then be reused"
[ -L "$wants" ] && fail "purge left the socket enabled"

in_root -i "$deb"
[ "$(user_line)" = "$first" ] || fail "installing again gave the service another user"
[ -L "$wants" ] || fail "installing again did not enable the socket"
echo "Package checks passed."
