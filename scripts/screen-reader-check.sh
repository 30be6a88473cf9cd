#!/usr/bin/env bash
# Runs the application under Xvfb and openbox with the real accessibility bus (at-spi2-core) on
# a session bus of its own, as a screen reader meets it: opens Settings from the panel, goes to
# the Advanced tab and walks the Trigger Key drop-down's menu from the keyboard, counting the
# focus events a reader hears at each step (one, on a named menu item). The offscreen platform
# of the ordinary tests has no accessibility bus, so this is a check of its own.
# Usage: scripts/screen-reader-check.sh [build directory, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
scripts/setup.sh openbox x11-utils xdotool dbus at-spi2-core python3-gi gir1.2-atspi-2.0
[ -x "$build/Orvane/App/Orvane" ] || { echo "build first: scripts/build.sh" >&2; exit 2; }
build=$(cd "$build" && pwd)

scratch=$(mktemp -d)
chmod 700 "$scratch"
trap 'rm -rf "$scratch"' EXIT
display=":$((90 + RANDOM % 100))"

cat >"$scratch/session.sh" <<SESSION
#!/usr/bin/env bash
set -euo pipefail
Xvfb $display -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=\$!
trap 'kill \$(jobs -p) 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in \$(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
# What a desktop does when the user turns the screen reader on.
busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b true
QT_QPA_PLATFORM=xcb "$build/Orvane/App/Orvane" >"$scratch/app.log" 2>&1 &
timeout 120 /usr/bin/python3 "$PWD/scripts/screen-reader-walk.py"
SESSION
chmod +x "$scratch/session.sh"
# A home of its own: a first start, with nothing of this user's settings read or written.
if env -i PATH="$PATH" HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch" \
    dbus-run-session -- "$scratch/session.sh"; then
  echo "screen-reader-check: passed"
else
  status=$?
  echo "screen-reader-check: failed; the application said:" >&2
  tail -n 20 "$scratch/app.log" >&2 || true
  exit "$status"
fi
