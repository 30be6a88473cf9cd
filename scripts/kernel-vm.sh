#!/usr/bin/env bash
# Runs a script as root on Debian's own kernel, booted under qemu with software emulation, with
# evdev, uinput and uhid: what a container lacks. The machine's root is shared read-only, so the
# build tree's programs run inside unchanged; OUT (a folder of the machine's) is shared writable
# at the same path, and the script runs there. Prints the script's output; fails when it does.
# SHARE, when given (a build folder), is shared read-only at its own path on its own: inside,
# /tmp and /run are fresh and empty, so a build folder under them is seen only that way.
# Usage: scripts/kernel-vm.sh OUT SCRIPT [SHARE]
# Needs qemu-system-x86, linux-image-amd64 and busybox-static (scripts/setup.sh installs them
# when named).
set -euo pipefail
out=$(realpath "${1:?usage: scripts/kernel-vm.sh OUT SCRIPT}")
script=$(realpath "${2:?usage: scripts/kernel-vm.sh OUT SCRIPT}")
share=""
shared=()
if [ -n "${3:-}" ]; then
    share=$(realpath "$3")
    shared=(-virtfs "local,path=$share,mount_tag=share,security_model=none,readonly=on,multidevs=remap")
fi
kernel_version=$(ls /lib/modules | sort -V | tail -n 1)
kernel=/boot/vmlinuz-$kernel_version
[ -r "$kernel" ] || { echo "missing $kernel: install linux-image-amd64" >&2; exit 2; }

work=$(mktemp -d /var/tmp/orvane-vm.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/initrd/bin" "$work/initrd/modules" "$work/initrd/proc" "$work/initrd/sys" \
    "$work/initrd/dev" "$work/initrd/host"
cp "$(command -v busybox)" "$work/initrd/bin/busybox"

# The modules for the shared root, the event devices, uhid and uinput, in load order.
for module in 9p 9pnet_virtio virtio_pci evdev uinput uhid hid_generic; do
    modprobe -S "$kernel_version" --show-depends "$module"
done | awk '$1 == "insmod" && !seen[$2]++ { print $2 }' | while read -r path; do
    cp "$path" "$work/initrd/modules/"
    basename "$path" >> "$work/initrd/modules/order"
done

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
out=$(tr ' ' '\n' < /proc/cmdline | sed -n 's/^orvane.out=//p')
script=$(tr ' ' '\n' < /proc/cmdline | sed -n 's/^orvane.script=//p')
mount -t 9p -o trans=virtio,version=9p2000.L out /host$out
share=$(tr ' ' '\n' < /proc/cmdline | sed -n 's/^orvane.share=//p')
if [ -n "$share" ]; then
    mkdir -p /host$share 2>/dev/null
    mount -t 9p -o trans=virtio,version=9p2000.L,ro share /host$share
fi
chroot /host /bin/sh -c "cd $out && /bin/sh $script > $out/.vm-output 2>&1; echo \$? > $out/.vm-status"
sync
poweroff -f
EOF
chmod +x "$work/initrd/init"
(cd "$work/initrd" && find . | cpio -o -H newc --quiet | gzip -1) > "$work/initrd.gz"

rm -f "$out/.vm-output" "$out/.vm-status"
# The kernel is told to trust its TSC, so that the clock is read in the vDSO, as on a machine.
timeout 3600 qemu-system-x86_64 -m 1024 -smp 2 -accel tcg -cpu max -nographic -no-reboot \
    -kernel "$kernel" -initrd "$work/initrd.gz" \
    -append "console=ttyS0 quiet panic=-1 clocksource=tsc tsc=reliable orvane.out=$out orvane.script=$script orvane.share=$share" \
    -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$out,mount_tag=out,security_model=none" \
    "${shared[@]}" > "$work/console.log" 2>&1 || true

if [ ! -e "$out/.vm-status" ]; then
    echo "the virtual machine did not run the script:" >&2
    tail -n 30 "$work/console.log" >&2
    exit 1
fi
cat "$out/.vm-output"
status=$(cat "$out/.vm-status")
rm -f "$out/.vm-output" "$out/.vm-status"
exit "$status"
