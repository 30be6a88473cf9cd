#!/usr/bin/env bash
# Runs the GNOME Shell source of the frontmost application against a real GNOME Shell:
# gnome-shell --headless with Orvane's extension installed for its user, on a session bus of its
# own. The Shell wants logind and a system bus; here it runs in a mount namespace where neither
# is announced (no /run/systemd) and an empty bus stands in for the system's. Too heavy for CI,
# whose test runs against a stand-in that speaks the Shell's extensions interface. Needs root
# (for the mount namespace).
# Usage: scripts/gnome-check.sh [build directory, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ "$(id -u)" -eq 0 ] || { echo "gnome-check.sh needs root (it runs the Shell in a mount namespace)" >&2; exit 2; }
scripts/setup.sh gnome-shell dbus
[ -x "$build/Platform/PlatformTests" ] || { echo "build first: scripts/build.sh" >&2; exit 2; }
build=$(cd "$build" && pwd)

scratch=$(mktemp -d)
chmod 700 "$scratch"
trap 'rm -rf "$scratch"' EXIT
version=$(gnome-shell --version | grep -o '[0-9]*' | head -n 1)
if [ "$version" -ge 45 ]; then uuid=orvane-frontmost@plexwyn.com; else uuid=orvane-frontmost-legacy@plexwyn.com; fi
mkdir -p "$scratch/.local/share/gnome-shell/extensions"
cp -r "packaging/gnome-shell/$uuid" "$scratch/.local/share/gnome-shell/extensions/"

cat >"$scratch/session.sh" <<SESSION
#!/usr/bin/env bash
set -euo pipefail
export XDG_RUNTIME_DIR="$scratch" HOME="$scratch" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
gnome-shell --headless --wayland --virtual-monitor 1024x768 --wayland-display=orvane-gnome >"$scratch/shell.log" 2>&1 &
shell=\$!
trap 'kill \$shell 2>/dev/null || true' EXIT
for _ in \$(seq 1 300); do
  busctl --user get-property org.gnome.Shell /org/gnome/Shell org.gnome.Shell ShellVersion >/dev/null 2>&1 && break
  sleep 0.1
done
ORVANE_GNOME_SHELL=1 "$build/Platform/PlatformTests" --gtest_filter='GnomeShellLive.*'
SESSION
chmod +x "$scratch/session.sh"
if unshare -m bash -c "mount -t tmpfs tmpfs /run/systemd && mkdir -p /run/dbus && mount -t tmpfs tmpfs /run/dbus &&
    dbus-daemon --session --address=unix:path=/run/dbus/system_bus_socket --fork --nopidfile >/dev/null 2>&1 &&
    dbus-run-session -- '$scratch/session.sh'"; then
  echo "gnome-check: passed"
else
  status=$?
  echo "gnome-check: failed; the Shell said:" >&2
  grep -E "JS ERROR|Extension|orvane" "$scratch/shell.log" >&2 || tail -n 20 "$scratch/shell.log" >&2 || true
  exit "$status"
fi
