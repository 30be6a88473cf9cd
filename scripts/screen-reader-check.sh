#!/usr/bin/env bash
# Runs the application under Xvfb and openbox with the real accessibility bus (at-spi2-core) on
# a session bus of its own, as a screen reader meets it. It walks onboarding's five steps while
# listening for name changes as a reader does (both permissions read granted: the input service
# is its test build over a simulated keyboard), then opens Settings from the panel, goes to the
# Advanced tab and walks the Trigger Key drop-down's menu from the keyboard, counting the focus
# events a reader hears at each step (one, on a named menu item). It fails if the application
# ends on the way. The offscreen platform of the ordinary tests has no accessibility bus, so
# this is a check of its own.
# Usage: scripts/screen-reader-check.sh [build directory, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
scripts/setup.sh openbox x11-utils xdotool dbus at-spi2-core python3-gi gir1.2-atspi-2.0
[ -x "$build/Orvane/App/Orvane" ] && [ -x "$build/Orvane/InputService/orvane-input-testing" ] ||
  { echo "build first: scripts/build.sh" >&2; exit 2; }
build=$(cd "$build" && pwd)

scratch=$(mktemp -d)
chmod 700 "$scratch"
trap 'rm -rf "$scratch"' EXIT
display=":$((90 + RANDOM % 100))"

# The input service's test build over a simulated keyboard that nothing types on, served where
# the system service listens, in a mount namespace of the check's own, so both permissions read
# granted without touching the machine's devices or its service.
cat >"$scratch/service.py" <<'SERVICE'
import os, socket, subprocess, sys, threading
program, keyboard = sys.argv[1:3]
control = socket.socket(socket.AF_UNIX)
control.bind(keyboard)
control.listen()
held = []
threading.Thread(target=lambda: [held.append(control.accept()[0]) for _ in iter(int, 1)], daemon=True).start()
server = socket.socket(socket.AF_UNIX)
server.bind('/run/orvane/input.sock')
os.chmod('/run/orvane/input.sock', 0o666)
server.listen()
while True:
    peer, _ = server.accept()
    fd = peer.fileno()
    subprocess.Popen([program, '--connection-fd', str(fd), '--simulated-kernel', keyboard], pass_fds=(fd,))
    peer.close()
SERVICE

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
mount -t tmpfs -o mode=0755 orvane-check /run/orvane
/usr/bin/python3 "$scratch/service.py" "$build/Orvane/InputService/orvane-input-testing" "$scratch/keyboard" &
for _ in \$(seq 1 50); do [ -S /run/orvane/input.sock ] && break; sleep 0.1; done
QT_QPA_PLATFORM=xcb "$build/Orvane/App/Orvane" >"$scratch/app.log" 2>&1 &
app=\$!
timeout 120 /usr/bin/python3 "$PWD/scripts/screen-reader-walk.py"
kill -0 \$app 2>/dev/null || { echo "the application ended during the walk" >&2; exit 1; }
SESSION
chmod +x "$scratch/session.sh"
# A home of its own: a first start, with nothing of this user's settings read or written.
# The folder the namespace's own /run/orvane is mounted on; left as it was found.
[ -d /run/orvane ] || { mkdir /run/orvane && trap 'rm -rf "$scratch"; rmdir /run/orvane' EXIT; }
if env -i PATH="$PATH" HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch" \
    unshare --mount --propagation private dbus-run-session -- "$scratch/session.sh"; then
  echo "screen-reader-check: passed"
else
  status=$?
  echo "screen-reader-check: failed; the application said:" >&2
  tail -n 20 "$scratch/app.log" >&2 || true
  exit "$status"
fi
