#!/usr/bin/env bash
# Counts the instructions the engine's key event road executes per key event, under callgrind.
# Usage: bench/callgrind.sh [build directory] [replays]
set -euo pipefail
build="${1:-build}"
replays="${2:-20}"
bench="$build/bench/OrvaneEngineBench"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# What the road runs: the tap callback (with its processors and its posting), the trigger
# reports and the hold timers.
road=(--toggle-collect='*RemapEngine::handleEvent*'
      --toggle-collect='*RemapEngine::handleTriggerStateChange*'
      --toggle-collect='*HoldBehaviorProcessor::holdTimerFired*')
# The virtual loop's scheduling of what the simulator delivers later is the simulator's own
# bookkeeping; these toggles switch counting off while it runs.
loop=(--toggle-collect='platform::VirtualMainLoop::post(*'
      --toggle-collect='platform::VirtualMainLoop::postAfter(*'
      --toggle-collect='platform::VirtualMainLoop::cancel(*')

count() {
    local file="$1"; shift
    local events
    events=$(valgrind --tool=callgrind --callgrind-out-file="$file" "$@" "$bench" --callgrind "$replays" 2>/dev/null |
             sed -n 's/^key events: //p')
    local instructions
    instructions=$(grep '^totals:' "$file".1 | awk '{print $2}')
    echo "$instructions $events" | awk '{printf "%d instructions / %d key events = %.0f per event\n", $1, $2, $1 / $2}'
}

echo "engine road, without the simulator's loop scheduling:"
count "$out/road" "${road[@]}" "${loop[@]}"
echo "engine road, with it:"
count "$out/all" "${road[@]}"
