#!/usr/bin/env bash
# Runs the GNOME Shell source of the frontmost application against a real GNOME Shell:
# gnome-shell --headless with Orvane's extension installed for its user, on a session bus of its
# own. The Shell wants logind and a system bus; here it runs in a mount namespace where neither
# is announced (no /run/systemd) and an empty bus stands in for the system's. A GTK window with an
# installed application of its own then opens and closes, so the focus is heard from the Shell.
# Too heavy for CI, whose test runs against a stand-in that speaks the Shell's extensions
# interface. Needs root (for the mount namespace).
# Usage: scripts/gnome-check.sh [build directory, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ "$(id -u)" -eq 0 ] || { echo "gnome-check.sh needs root (it runs the Shell in a mount namespace)" >&2; exit 2; }
scripts/setup.sh gnome-shell dbus libglib2.0-bin python3-gi gir1.2-gtk-3.0
[ -x "$build/Platform/PlatformTests" ] || { echo "build first: scripts/build.sh" >&2; exit 2; }
build=$(cd "$build" && pwd)

scratch=$(mktemp -d)
chmod 700 "$scratch"
trap 'rm -rf "$scratch"' EXIT
version=$(gnome-shell --version | grep -o '[0-9]*' | head -n 1)
if [ "$version" -ge 45 ]; then uuid=orvane-frontmost@plexwyn.com; else uuid=orvane-frontmost-legacy@plexwyn.com; fi
mkdir -p "$scratch/.local/share/gnome-shell/extensions"
cp -r "packaging/gnome-shell/$uuid" "$scratch/.local/share/gnome-shell/extensions/"

# The Shell shows its overview at start, where no window takes the focus; a user would press
# Escape. This check's own extension hides it instead.
overview="$scratch/.local/share/gnome-shell/extensions/orvane-check-overview@plexwyn.com"
mkdir -p "$overview"
cat >"$overview/metadata.json" <<'METADATA'
{"uuid": "orvane-check-overview@plexwyn.com", "name": "Orvane check: no overview", "description": "Hides the overview at start.", "shell-version": ["43", "44"]}
METADATA
cat >"$overview/extension.js" <<'EXTENSION'
const Main = imports.ui.main;
class HideOverview {
    enable() {
        this._startup = Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
        Main.overview.hide();
    }
    disable() {
        Main.layoutManager.disconnect(this._startup);
    }
}
function init() {
    return new HideOverview();
}
EXTENSION
if [ "$version" -ge 45 ]; then
  sed -i 's/"shell-version": \[.*\]/"shell-version": ["'"$version"'"]/' "$overview/metadata.json"
  cat >"$overview/extension.js" <<'EXTENSION'
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
export default class HideOverview extends Extension {
    enable() {
        this._startup = Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
        Main.overview.hide();
    }
    disable() {
        Main.layoutManager.disconnect(this._startup);
    }
}
EXTENSION
fi

mkdir -p "$scratch/.local/share/applications"
cat >"$scratch/.local/share/applications/org.orvane.Probe.desktop" <<'DESKTOP'
[Desktop Entry]
Type=Application
Name=Orvane Probe
Exec=true
DESKTOP
cat >"$scratch/window.py" <<'WINDOW'
import gi
gi.require_version('Gtk', '3.0')
from gi.repository import GLib, Gtk
GLib.set_prgname('org.orvane.Probe')  # the Wayland app ID
window = Gtk.Window(title='Orvane Probe')
window.connect('destroy', Gtk.main_quit)
window.show_all()
Gtk.main()
WINDOW

cat >"$scratch/session.sh" <<SESSION
#!/usr/bin/env bash
set -euo pipefail
gsettings set org.gnome.shell enabled-extensions "['orvane-check-overview@plexwyn.com']"
gnome-shell --headless --wayland --virtual-monitor 1024x768 --wayland-display=orvane-gnome >"$scratch/shell.log" 2>&1 &
shell=\$!
trap 'kill \$shell 2>/dev/null || true' EXIT
for _ in \$(seq 1 300); do
  busctl --user get-property org.gnome.Shell /org/gnome/Shell org.gnome.Shell ShellVersion >/dev/null 2>&1 && break
  sleep 0.1
done
ORVANE_GNOME_SHELL=1 ORVANE_GNOME_WINDOW="WAYLAND_DISPLAY=orvane-gnome GDK_BACKEND=wayland exec /usr/bin/python3 '$scratch/window.py'" \
  "$build/Platform/PlatformTests" --gtest_filter='GnomeShellLive.*'
SESSION
chmod +x "$scratch/session.sh"
# The session's environment is set before its bus starts, so that the services the bus starts
# (dconf among them) keep their files in the scratch folder, not in root's home. The Shell's X
# server wants /tmp/.X11-unix owned by root with mode 1777: the namespace has one of its own,
# whatever the machine's is. Everything runs in a process namespace of its own, so nothing the
# check started (the buses, the Shell, its X server) outlives it.
[ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
if unshare --mount --pid --fork --mount-proc bash -c "mount -t tmpfs tmpfs /run/systemd && mkdir -p /run/dbus &&
    mount -t tmpfs tmpfs /run/dbus && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix &&
    dbus-daemon --session --address=unix:path=/run/dbus/system_bus_socket --fork --nopidfile >/dev/null 2>&1 &&
    export XDG_RUNTIME_DIR='$scratch' HOME='$scratch' XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME &&
    dbus-run-session -- '$scratch/session.sh'"; then
  echo "gnome-check: passed"
else
  status=$?
  echo "gnome-check: failed; the Shell said:" >&2
  grep -E "JS ERROR|Extension|orvane" "$scratch/shell.log" >&2 || tail -n 20 "$scratch/shell.log" >&2 || true
  exit "$status"
fi
