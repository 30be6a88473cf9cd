#!/usr/bin/env bash
# Installs what the build needs on Debian 12, and any further packages named as arguments (a
# script's own tools, such as the fuzzer's compiler). Safe to run again: it installs only what
# is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev  # qt6-base-dev carries Qt Network too
  qt6-base-private-dev  # tests only: a screen reader's bridge switched on without a desktop
  nlohmann-json3-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth adwaita-icon-theme
  libevdev-dev libx11-dev libxtst-dev libsystemd-dev
  libwayland-dev
  sway qt6-wayland dbus  # a real wlroots compositor and Qt's Wayland windows for the desktop tests
  desktop-file-utils appstream systemd
  dpkg-dev file lintian
  libsodium-dev
)

packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  # Another apt (a desktop's automatic updates) may hold the lock: wait for it, up to ten minutes.
  wait=(-o DPkg::Lock::Timeout=600)
  if fuser /var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock >/dev/null 2>&1; then
    echo "Another package manager is at work; waiting for it (at most ten minutes)."
  fi
  # The lock timeout covers installing; the package lists have a lock of their own, which
  # update does not wait for: it is tried again while another apt holds it.
  for ((tries = 1; ; tries++)); do
    err=$($sudo apt-get "${wait[@]}" update -qq 2>&1 >/dev/null) && break
    if ((tries >= 120)) || ! grep -q "Could not get lock" <<<"$err"; then
      echo "$err" >&2
      exit 1
    fi
    sleep 5
  done
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
