#!/usr/bin/env bash
# Runs the KWin source of the frontmost application against a real KWin: kwin_wayland on its
# virtual backend, on a session bus of its own, with Qt windows opened on it. Too heavy for CI,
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

cat >"$scratch/session.sh" <<SESSION
#!/usr/bin/env bash
set -euo pipefail
export XDG_RUNTIME_DIR="$scratch" HOME="$scratch" QT_QPA_PLATFORM=wayland
"$scratch/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts --socket orvane-kwin \
    --width 1024 --height 768 >"$scratch/kwin.log" 2>&1 &
kwin=\$!
trap 'kill \$kwin 2>/dev/null || true' EXIT
for _ in \$(seq 1 100); do
  [ -S "$scratch/orvane-kwin" ] && busctl --user status org.kde.KWin >/dev/null 2>&1 && break
  sleep 0.1
done
ORVANE_KWIN_DISPLAY="$scratch/orvane-kwin" QT_QPA_PLATFORM=offscreen \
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
