#!/usr/bin/env bash
# Builds Orvane and installs it, then enables its input service.
#   scripts/install.sh              the Debian package (build/orvane_<version>_amd64.deb), with apt
#   scripts/install.sh --prefix P   cmake --install into P instead
# It says what it will do before it asks for sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=""
while (($#)); do
  case "$1" in
    --prefix) prefix="${2:?--prefix needs a folder}"; shift 2 ;;
    --prefix=*) prefix="${1#--prefix=}"; shift ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "Unknown argument: $1 (scripts/install.sh [--prefix FOLDER])" >&2; exit 2 ;;
  esac
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Installing needs root: run this as root, or install sudo." >&2; exit 1; }
  sudo=(sudo)
fi

if [ -z "$prefix" ]; then
  scripts/package.sh
  deb=$(ls -t build/orvane_*_amd64.deb | head -n 1)
  echo
  echo "Next, as root (${sudo[*]:-already root}):"
  echo "  apt-get install ./$deb"
  echo "    installs Orvane under /usr with the libraries it needs, creates the system user"
  echo "    orvane-input, applies the udev rule for /dev/uinput, and enables and starts"
  echo "    orvane-input.socket (the input service starts on the first connection)."
  echo "  Remove it with: sudo apt remove orvane   (purge also removes the user)"
  echo
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb"
  exit 0
fi

case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
prefix="${prefix%/}"
case "$prefix/" in
  /home/*|/root/*|"$HOME"/*)
    echo "The input service cannot run from $prefix: it is kept out of home folders." >&2
    echo "Choose a system folder, such as /usr/local or /opt/orvane." >&2
    exit 2 ;;
esac
# A folder of the user's own (~/.local, say) is written as the user; the system parts need root.
install_as=("${sudo[@]}")
if mkdir -p "$prefix" 2>/dev/null && [ -w "$prefix" ]; then install_as=(); fi
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build --target OrvaneInstalledFiles

units="$prefix/lib/systemd/system"
echo
echo "Next, as root (${sudo[*]:-already root}) except where $prefix is yours:"
echo "  cmake --install build --prefix $prefix"
echo "    installs Orvane into $prefix (the files are listed in build/install_manifest.txt)."
echo "  systemd-sysusers, systemd-tmpfiles and udevadm on the installed files"
echo "    create the system user orvane-input and /run/orvane, and give /dev/uinput to that user's group."
case "$prefix" in
  /usr|/usr/local) ;;
  *) echo "  systemctl link $units/orvane-input.service $units/orvane-input.socket"
     echo "    makes the units known to systemd, which reads none below $prefix." ;;
esac
if [ "$prefix" != /usr ]; then
  echo "  ln -s $prefix/lib/udev/rules.d/70-orvane-uinput.rules /etc/udev/rules.d/"
  echo "    likewise for udev. (libinput reads its quirks only from /usr/share/libinput.)"
  echo "  ln -s $prefix/share/polkit-1/actions/com.plexwyn.Orvane.policy /usr/share/polkit-1/actions/"
  echo "    likewise for polkit, which reads its actions only there (debug logging asks it)."
fi
echo "  systemctl enable --now orvane-input.socket"
echo "    enables and starts the input service's socket."
echo

"${install_as[@]}" cmake --install build --prefix "$prefix"
"${sudo[@]}" systemd-sysusers "$prefix/lib/sysusers.d/orvane-input.conf"
"${sudo[@]}" systemd-tmpfiles --create "$prefix/lib/tmpfiles.d/orvane-input.conf" || true
case "$prefix" in
  /usr|/usr/local) ;;
  *) "${sudo[@]}" systemctl link "$units/orvane-input.service" "$units/orvane-input.socket" ;;
esac
if [ "$prefix" != /usr ]; then
  "${sudo[@]}" mkdir -p /etc/udev/rules.d
  "${sudo[@]}" ln -sf "$prefix/lib/udev/rules.d/70-orvane-uinput.rules" /etc/udev/rules.d/
  "${sudo[@]}" mkdir -p /usr/share/polkit-1/actions
  "${sudo[@]}" ln -sf "$prefix/share/polkit-1/actions/com.plexwyn.Orvane.policy" /usr/share/polkit-1/actions/
fi
if [ -d /run/udev ] && command -v udevadm >/dev/null; then
  "${sudo[@]}" udevadm control --reload-rules || true
  "${sudo[@]}" udevadm trigger --subsystem-match=misc --sysname-match=uinput || true
fi
if [ -d /run/systemd/system ]; then
  "${sudo[@]}" systemctl daemon-reload
  "${sudo[@]}" systemctl enable --now orvane-input.socket
else
  # No running systemd (a container): enabled for the next boot only.
  "${sudo[@]}" systemctl enable orvane-input.socket
fi
case "$prefix" in
  /usr|/usr/local) echo "Orvane is installed in $prefix: start it from the application menu, or run orvane." ;;
  *) echo "Orvane is installed in $prefix: run $prefix/bin/orvane." ;;
esac
