#!/usr/bin/env bash
# Runs the input road on a real kernel: Debian's, booted under qemu (scripts/kernel-vm.sh), where
# evdev, uinput and uhid exist. Inside, the tests that need a writable /dev/uinput run, and the
# real service is driven through a uhid keyboard while what its virtual keyboard puts out is
# checked: the trigger's tap and hold, a plain key, a shift hold, and a keyboard unplugged with
# keys down. Too slow for CI (software emulation), whose tests run over the simulated kernel and
# the kernel's own code over emulated devices.
# Usage: scripts/kernel-check.sh [build directory, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
scripts/setup.sh qemu-system-x86 linux-image-amd64 busybox-static
for program in Platform/PlatformTests bench/OrvaneRealRoad Orvane/InputService/orvane-input; do
    [ -x "$build/$program" ] || { echo "build first (with the benchmarks): missing $build/$program" >&2; exit 2; }
done

out=$(mktemp -d /var/tmp/orvane-kernel-check.XXXXXX)
trap 'rm -rf "$out"' EXIT
cat > "$out/inside.sh" <<INSIDE
set -e
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
"$build/Platform/PlatformTests" --gtest_filter='LinuxInputKernel*' --gtest_brief=1
"$build/bench/OrvaneRealRoad" check 0 -- "$build/Orvane/InputService/orvane-input" 2>/dev/null
INSIDE
echo "booting a kernel under qemu; this takes a while" >&2
scripts/kernel-vm.sh "$out" "$out/inside.sh" "$build"
