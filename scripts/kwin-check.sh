#!/usr/bin/env bash
# Runs the KWin source of the frontmost application against a real KWin: kwin_wayland on its
# virtual backend, on a session bus of its own, with Qt windows opened on it; then KWin is ended
# and started again under the running source, which gives the new one the script. Too heavy for CI,
# whose test runs against a stand-in that speaks KWin's scripting interface.
# Usage: scripts/kwin-check.sh [build directory, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
scripts/setup.sh kwin-wayland dbus
[ -x "$build/Platform/PlatformTests" ] || { echo "build first: scripts/build.sh" >&2; exit 2; }

scratch=$(mktemp -d)
chmod 700 "$scratch"
trap 'rm -rf "$scratch"' EXIT
# Debian gives kwin_wayland a file capability (to raise its scheduling priority), which a
# container may refuse to grant; a copy runs without it.
cp /usr/bin/kwin_wayland "$scratch/kwin_wayland"

# Starts KWin (ending the one running, as a crash would), and waits until it is on the bus.
cat >"$scratch/kwin.sh" <<KWIN
#!/usr/bin/env bash
set -euo pipefail
export XDG_RUNTIME_DIR="$scratch" HOME="$scratch" QT_QPA_PLATFORM=wayland
if [ -f "$scratch/kwin.pid" ]; then
  old=\$(cat "$scratch/kwin.pid")
  kill -KILL "\$old" 2>/dev/null || true
  for _ in \$(seq 1 100); do kill -0 "\$old" 2>/dev/null || break; sleep 0.1; done
  rm -f "$scratch/orvane-kwin"
fi
setsid "$scratch/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts --socket orvane-kwin \
    --width 1024 --height 768 >>"$scratch/kwin.log" 2>&1 </dev/null &
echo \$! >"$scratch/kwin.pid"
for _ in \$(seq 1 100); do
  [ -S "$scratch/orvane-kwin" ] && busctl --user status org.kde.KWin >/dev/null 2>&1 && break
  sleep 0.1
done
KWIN
# The first KWin is waited for until it serves its scripting interface too: the source is
# opened then, as an app started in a running session finds it. Restarted, it is not waited for.
cat >"$scratch/first-kwin.sh" <<FIRST
#!/usr/bin/env bash
"$scratch/kwin.sh"
for _ in \$(seq 1 100); do
  busctl --user introspect org.kde.KWin /Scripting >/dev/null 2>&1 && break
  sleep 0.1
done
FIRST
chmod +x "$scratch/first-kwin.sh"
chmod +x "$scratch/kwin.sh"

cat >"$scratch/session.sh" <<SESSION
#!/usr/bin/env bash
set -euo pipefail
trap 'kill -KILL \$(cat "$scratch/kwin.pid") 2>/dev/null || true' EXIT
"$scratch/first-kwin.sh"
ORVANE_KWIN_DISPLAY="$scratch/orvane-kwin" ORVANE_KWIN_RESTART="$scratch/kwin.sh" QT_QPA_PLATFORM=offscreen \
    "$build/Platform/PlatformTests" --gtest_filter='KWinLive.*'
SESSION
chmod +x "$scratch/session.sh"
if dbus-run-session -- "$scratch/session.sh"; then
  echo "kwin-check: passed"
else
  status=$?
  echo "kwin-check: failed; KWin said:" >&2
  tail -n 20 "$scratch/kwin.log" >&2 || true
  exit "$status"
fi
