#!/bin/sh
# Counts the input service's system calls per physical key transition on a real kernel, with
# strace, for three ways of typing: plain typing, Caps Lock taps and Caps Lock holds with H, J,
# K and L inside. The kernel is Debian's, booted under qemu (no /dev/uinput or /dev/uhid is
# needed on this machine); the machine's own root is shared read-only, so the build tree's
# programs run inside unchanged. The keyboard is made through /dev/uhid, as a Bluetooth LE one
# is. Each way runs once with no rounds and once with ROUNDS rounds: the difference, divided by
# the transitions typed, is the figure, so starting and stopping the service do not count.
#
#     bench/syscalls-vm.sh BUILD [ROUNDS]
#
# Installs qemu-system-x86, linux-image-amd64, busybox-static and strace first (through
# scripts/setup.sh; the test command does not need them). Under software emulation a run takes
# minutes. The virtual machine is scripts/kernel-vm.sh's.
set -eu

build=$(realpath "${1:?usage: bench/syscalls-vm.sh BUILD [ROUNDS]}")
rounds=${2:-60}
road="$build/bench/OrvaneRealRoad"
service="$build/Orvane/InputService/orvane-input"
for program in "$road" "$service"; do
    [ -x "$program" ] || { echo "missing $program: build the bench targets" >&2; exit 1; }
done
"$(dirname "$0")/../scripts/setup.sh" qemu-system-x86 linux-image-amd64 busybox-static strace
work=$(mktemp -d /var/tmp/orvane-syscalls.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"
cat > "$work/out/inside.sh" <<EOF
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
for way in typing taps holds; do
    for count in 0 $rounds; do
        $road \$way \$count -- strace -f -qq -o \$way-\$count.trace $service > \$way-\$count.log 2>&1 ||
            { echo "\$way \$count failed:"; cat \$way-\$count.log; exit 1; }
    done
done
EOF
echo "booting a kernel under qemu; this takes a while" >&2
"$(dirname "$0")/../scripts/kernel-vm.sh" "$work/out" "$work/out/inside.sh" "$build"

# A call strace shows twice (unfinished, then resumed) counts once. The thread that made it is
# the first field; the service's first thread runs its loop, the other is the watchdog.
calls() {
    awk -v want="$2" 'NR == 1 { main = $1 }
        $2 ~ /^<\.\.\./ || $2 ~ /^\+\+\+/ || $2 ~ /^---/ { next }
        { thread = $1 == main ? "loop" : "watchdog"; call = $2; sub(/\(.*/, "", call) }
        want == "all" || want == thread { n[call]++ }
        END { for (c in n) printf "%s %d\n", c, n[c] }' "$1" | sort
}
per_transition() {  # WAY WHICH: calls per transition made by WHICH (all, loop or watchdog)
    calls "$work/out/$1-0.trace" "$2" > "$work/base"
    calls "$work/out/$1-$rounds.trace" "$2" | join -a 1 - "$work/base" |
        awk -v t="$transitions" '{ d = $2 - ($3 + 0); total += d; if (d > 0) by = by sprintf(" %s %.2f", $1, d / t) }
            END { printf "%.2f%s", total / t, by }'
}
printf '%-7s %11s  %s\n' way transitions 'system calls per transition: all (the loop, the watchdog)'
for way in typing taps holds; do
    transitions=$(awk '$3 == "rounds" && $5 == "transitions" { print $4 }' "$work/out/$way-$rounds.log")
    printf '%-7s %11s  %s (%s, %s)\n' "$way" "$transitions" "$(per_transition "$way" all | cut -d' ' -f1)" \
        "$(per_transition "$way" loop | cut -d' ' -f1)" "$(per_transition "$way" watchdog | cut -d' ' -f1)"
    echo "                     by call:$(per_transition "$way" all | cut -d' ' -f2-)"
done
if [ -n "${ORVANE_KEEP_TRACES:-}" ]; then cp "$work/out"/*.trace "$ORVANE_KEEP_TRACES"/; fi
