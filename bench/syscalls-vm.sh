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
# Needs qemu-system-x86, linux-image-amd64, busybox-static and strace (not installed by
# scripts/setup.sh: this is a tool, not a test). Under software emulation a run takes minutes.
set -eu

build=$(realpath "${1:?usage: bench/syscalls-vm.sh BUILD [ROUNDS]}")
rounds=${2:-60}
road="$build/bench/OrvaneRealRoad"
service="$build/Orvane/InputService/orvane-input"
for program in "$road" "$service"; do
    [ -x "$program" ] || { echo "missing $program: build the bench targets" >&2; exit 1; }
done
for tool in qemu-system-x86_64 busybox strace modprobe cpio; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
kernel_version=$(ls /lib/modules | sort -V | tail -n 1)
kernel=/boot/vmlinuz-$kernel_version
[ -r "$kernel" ] || { echo "missing $kernel: install linux-image-amd64" >&2; exit 1; }

work=$(mktemp -d /var/tmp/orvane-syscalls.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/initrd/bin" "$work/initrd/modules" "$work/initrd/proc" "$work/initrd/sys" \
    "$work/initrd/dev" "$work/initrd/host" "$work/out"
cp "$(command -v busybox)" "$work/initrd/bin/busybox"

# The modules for the shared root, the event devices, uhid and uinput, in load order.
for module in 9p 9pnet_virtio virtio_pci evdev uinput uhid hid_generic; do
    modprobe -S "$kernel_version" --show-depends "$module"
done | awk '$1 == "insmod" && !seen[$2]++ { print $2 }' > "$work/modules.list"
: > "$work/initrd/modules/order"
while read -r path; do
    cp "$path" "$work/initrd/modules/"
    basename "$path" >> "$work/initrd/modules/order"
done < "$work/modules.list"

cat > "$work/initrd/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in $(cat /modules/order); do insmod /modules/$module; done
mount -t 9p -o trans=virtio,version=9p2000.L,ro host /host
mount -t proc proc /host/proc
mount -t sysfs sys /host/sys
mount -t devtmpfs dev /host/dev
mount -t tmpfs run /host/run
mount -t tmpfs tmp /host/tmp
out=$(cat /proc/cmdline | tr ' ' '\n' | sed -n 's/^orvane.out=//p')
mount -t 9p -o trans=virtio,version=9p2000.L out /host$out
chroot /host /bin/sh $out/inside.sh
sync
poweroff -f
EOF
chmod +x "$work/initrd/init"

cat > "$work/out/inside.sh" <<EOF
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
cd $work/out
for way in typing taps holds; do
    for count in 0 $rounds; do
        $road \$way \$count -- strace -f -qq -o \$way-\$count.trace $service > \$way-\$count.log 2>&1 ||
            echo "\$way \$count failed" >> failures
    done
done
echo done > finished
EOF

(cd "$work/initrd" && find . | cpio -o -H newc --quiet | gzip -1) > "$work/initrd.gz"

echo "booting $kernel_version under qemu; this takes a while" >&2
timeout 3600 qemu-system-x86_64 -m 1024 -smp 2 -accel tcg -cpu max -nographic -no-reboot \
    -kernel "$kernel" -initrd "$work/initrd.gz" \
    -append "console=ttyS0 quiet panic=-1 clocksource=tsc tsc=reliable orvane.out=$work/out" \
    -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$work/out,mount_tag=out,security_model=none" > "$work/console.log" 2>&1 || true

if [ ! -e "$work/out/finished" ] || [ -e "$work/out/failures" ]; then
    cat "$work/console.log" "$work/out"/*.log "$work/out/failures" 2>/dev/null | tail -n 40 >&2
    exit 1
fi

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
