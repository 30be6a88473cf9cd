#!/usr/bin/env bash
# Checks the Debian package under a real systemd: this machine's own root, mounted as an overlay
# (nothing written reaches the machine), boots with systemd as PID 1 in a container
# (systemd-nspawn), and there the package is installed, its socket starts the service under its
# sandbox, a connection is answered, the watchdog ends a stopped service and systemd starts it
# again, polkit answers the service's user (and no other) about a user's process as its rules
# say, reading the program the question names, and remove, purge and install again leave what the README says. Needs root, and the
# build's build/Orvane/InputService/orvane-consent-probe (scripts/build.sh makes it).
# Usage: scripts/system-check.sh [package.deb, default: the newest build/orvane_*_amd64.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "system-check.sh needs root (it mounts an overlay and boots a container)" >&2; exit 2; }
scripts/setup.sh systemd-container polkitd
probe="$PWD/build/Orvane/InputService/orvane-consent-probe"
[ -x "$probe" ] || { echo "no $probe: run scripts/build.sh first" >&2; exit 2; }
deb="${1:-$(ls -t build/orvane_*_amd64.deb 2>/dev/null | head -n 1)}"
[ -f "$deb" ] || { echo "no package: run scripts/package.sh first" >&2; exit 2; }

scratch=$(mktemp -d)
mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
nspawn=""
cleanup() {
  [ -n "$nspawn" ] && kill "$nspawn" 2>/dev/null && wait "$nspawn" 2>/dev/null || true
  umount "$scratch/root" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

cp "$deb" "$scratch/root/var/tmp/orvane.deb"
# A container image's policy-rc.d forbids packages to start services; a booted system has none.
rm -f "$scratch/root/usr/sbin/policy-rc.d"
systemd-nspawn -D "$scratch/root" -b --register=no --keep-unit --quiet >"$scratch/console.log" 2>&1 &
nspawn=$!
leader=""
for _ in $(seq 1 100); do
  leader=$(pgrep -P "$nspawn" | head -n 1 || true)
  # Every wait is bounded: --wait alone would wait for as long as the boot takes.
  if [ -n "$leader" ] && timeout 5 nsenter -t "$leader" -a systemctl is-system-running --wait >/dev/null 2>&1; then break; fi
  if [ -n "$leader" ] && [ "$(timeout 5 nsenter -t "$leader" -a systemctl is-system-running 2>/dev/null)" = degraded ]; then break; fi
  sleep 0.2
done
[ -n "$leader" ] || { cat "$scratch/console.log" >&2; echo "the container did not boot" >&2; exit 1; }
inside() { nsenter -t "$leader" -a "$@"; }
fail() { echo "system check failed: $*" >&2; exit 1; }
property() { inside systemctl show orvane-input.service -p "$1" --value; }

# As a user installs it: apt brings what it depends on (udev, which makes the input group).
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /var/tmp/orvane.deb >/dev/null
[ "$(inside systemctl is-active orvane-input.socket)" = active ] ||
  fail "the socket is not listening: $(inside systemctl status --no-pager orvane-input.socket 2>&1 | tail -n 8)"
# A connection starts the service, which answers with its status.
header=$(timeout 30 nsenter -t "$leader" -a python3 -c 'import socket; s = socket.socket(socket.AF_UNIX); s.connect("/run/orvane/input.sock"); print(s.recv(2).decode())')
[ "$header" = OI ] || fail "the service did not answer a connection"
[ "$(property ActiveState)" = active ] || fail "the service is not running"
[ "$(property User)" = orvane-input ] || fail "the service does not run as orvane-input"
pid=$(property MainPID)
inside grep -q '^CapEff:[[:space:]]*0*$' "/proc/$pid/status" || fail "the service holds capabilities"

# Stopped, it misses its watchdog: systemd ends it and starts it again.
inside kill -STOP "$pid"
restarted=""
for _ in $(seq 1 150); do
  now=$(property MainPID)
  if [ "$now" != "$pid" ] && [ "$now" != 0 ]; then restarted=yes; break; fi
  inside python3 -c 'import socket; s = socket.socket(socket.AF_UNIX); s.connect("/run/orvane/input.sock")' 2>/dev/null || true
  sleep 0.2
done
[ -n "$restarted" ] || fail "the watchdog did not restart a stopped service"

# polkit, asked as the service asks about a user's process: only the service's user may ask,
# the answer follows polkit's rules, and a start time that is not the process's is refused.
inside useradd --create-home probe
inside runuser -u probe -- sleep 120 &
subject=""
for _ in $(seq 1 50); do
  subject=$(inside pgrep -u probe -x sleep || true)
  [ -n "$subject" ] && break
  sleep 0.1
done
[ -n "$subject" ] || fail "no process of the probe user to ask about"
# The program each question names: the action's message says it, and polkit takes it only
# from the action's owner.
program=/usr/bin/orvane-check-program
start=$(inside awk '{ sub(/.*\) /, ""); split($0, f, " "); print f[20] }' "/proc/$subject/stat")
ask() { inside runuser -u "$1" -- "$probe" "$subject" "$start" "${2:-$program}"; }
answer=$(ask orvane-input)
[ "$answer" = refused ] || fail "polkit allowed recording typed keys without the user's password: $answer"
answer=$(ask nobody)
case "$answer" in refused*polkit*) ;; *) fail "polkit answered someone other than the service's user: $answer" ;; esac
inside mkdir -p /etc/polkit-1/rules.d
# Yes only for the probe user's process, and only when the question names the program: what a
# rule reads of the details is what the message shows the user.
echo "polkit.addRule(function (action, subject) {
  if (action.id == 'com.plexwyn.Orvane.record-keys' && subject.user == 'probe' &&
      action.lookup('program') == '$program') return polkit.Result.YES;
});" | inside tee /etc/polkit-1/rules.d/10-orvane-check.rules >/dev/null
answer=""
for _ in $(seq 1 50); do
  answer=$(ask orvane-input)
  [ "$answer" = granted ] && break
  sleep 0.2
done
[ "$answer" = granted ] || fail "polkit's yes for the probe user did not reach the service's user: $answer"
answer=$(ask orvane-input /usr/bin/another-program)
[ "${answer%%$'\n'*}" = refused ] || fail "polkit did not read which program the question names: $answer"
answer=$(ask nobody)
case "$answer" in refused*polkit*) ;; *) fail "polkit took a question from someone other than the service's user: $answer" ;; esac
# Under the service's own sandbox too: a copy of its unit that runs the probe reaches polkit.
inside sh -c "sed -e 's|^ExecStart=.*|ExecStart=$probe $subject $start $program|' -e 's|^Type=.*|Type=oneshot|' \
  -e '/^NotifyAccess=/d' -e '/^WatchdogSec=/d' -e '/^Restart=/d' -e '/^Requires=/d' -e '/^After=/d' \
  /lib/systemd/system/orvane-input.service > /etc/systemd/system/orvane-consent-check.service"
inside systemctl daemon-reload
inside systemctl start orvane-consent-check.service || true
answer=$(inside journalctl -u orvane-consent-check.service -o cat --no-pager | grep -E '^(granted|refused)' | tail -n 1)
[ "$answer" = granted ] ||
  fail "the service's sandbox keeps it from polkit: $(inside journalctl -u orvane-consent-check.service -o cat --no-pager | tail -n 5)"
answer=$(inside runuser -u orvane-input -- "$probe" "$subject" 1 "$program")
[ "${answer%%$'\n'*}" = refused ] || fail "polkit answered for a process that started at another time: $answer"
inside pkill -u probe sleep || true

wants=/etc/systemd/system/sockets.target.wants/orvane-input.socket
user=$(inside getent passwd orvane-input)
inside dpkg -r orvane >/dev/null
[ "$(inside systemctl is-active orvane-input.socket)" != active ] || fail "remove left the socket listening"
inside test -e /etc/systemd/system/orvane-input.socket && fail "remove masked the socket"
[ "$(inside getent passwd orvane-input)" = "$user" ] || fail "remove changed the service's user"
inside dpkg -P orvane >/dev/null
inside test -L "$wants" && fail "purge left the socket enabled"
[ "$(inside getent passwd orvane-input)" = "$user" ] || fail "purge removed the service's user"
inside dpkg -i /var/tmp/orvane.deb >/dev/null
[ "$(inside systemctl is-active orvane-input.socket)" = active ] || fail "installing again did not start the socket"
echo "System checks passed: sandboxed service, watchdog restart, polkit's answers, remove, purge and install again."
