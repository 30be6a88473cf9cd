#!/usr/bin/env bash
# Counts the instructions the engine's key event road executes per key event, under callgrind.
# Usage: bench/callgrind.sh [build directory] [replays]
set -euo pipefail
build="${1:-build}"
replays="${2:-20}"
bench="$build/bench/OrvaneEngineBench"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Counting runs only inside the road's entry points: the tap callback (with its processors and
# its posting), the trigger monitor (every key's HID value, and the trigger reports it queues)
# and the hold timers. None of them runs inside another, so each toggle switches counting on at
# entry and off at exit. The monitor's and the hold timers' work is counted from the call of
# their function objects, since the compiler may inline what those call.
road=(--toggle-collect='orvane::RemapEngine::handleEvent(*'
      --toggle-collect='std::_Function_handler<void (*orvane::PhysicalTriggerMonitor::*>::_M_invoke(*'
      --toggle-collect='std::_Function_handler<void ()*orvane::HoldBehaviorProcessor::*>::_M_invoke(*')

events=$(valgrind --tool=callgrind --callgrind-out-file="$out/road" "${road[@]}" \
                  "$bench" --callgrind "$replays" 2>/dev/null | sed -n 's/^key events: //p')
file="$out/road.1"
total=$(grep '^totals:' "$file" | awk '{print $2}')

# The virtual main loop's scheduling (the simulator's later delivery of each posted event, and
# the loop's side of the hold timers) is the simulators' bookkeeping, not the engine's: the
# inclusive cost of every call the road makes into the loop's post, postAfter, postRepeating
# and cancel (and schedule, should one of them reach it by a tail call). It is read from the
# call graph rather than switched off by more toggles: a toggle flips, so a loop call made
# outside the road would switch counting on.
# The inclusive cost of the calls that `pattern` matches, made by callers outside `skip`.
calls_into() {
    callgrind_annotate --inclusive=yes --tree=caller --threshold=100 "$file" 2>/dev/null | awk -v pattern="$1" -v skip="$2" '
        /^ *[0-9,]+ .*  < / { cost = $1; gsub(/,/, "", cost)
                              callers[n++] = ($0 ~ ("< [^ ]*(" skip ")")) ? -1 : cost; next }
        /^ *[0-9,]+ .*  \*  / { if ($0 ~ ("\\*  [^ ]*(" pattern ")\\("))
                                   for (i = 0; i < n; ++i) if (callers[i] >= 0) sum += callers[i]
                               n = 0; next }
        /^$/ { n = 0 }
        END { printf "%d\n", sum }'
}
loop_calls='platform::VirtualMainLoop::(post|postAfter|postRepeating|cancel|schedule)'
session_calls='platform::SimulatedEventSession::(createKeyboardEvent|post)'
loop=$(calls_into "$loop_calls" 'platform::VirtualMainLoop::')
# The simulated session's side of posting (making the event, queueing it, its loop task) stands
# for the system's; the real backend's is measured by HostInputStream.
session=$(calls_into "$session_calls" 'platform::SimulatedEventSession::')
loop_outside_session=$(calls_into "$loop_calls" 'platform::VirtualMainLoop::|platform::SimulatedEventSession::')

report() { echo "$1 $2" | awk '{printf "%d instructions / %d key events = %.0f per event\n", $1, $2, $1 / $2}'; }
echo "the engine's own code, without the simulated session's posting and the loop's scheduling:"
report "$((total - session - loop_outside_session))" "$events"
echo "engine road, without the simulator's loop scheduling:"
report "$((total - loop))" "$events"
echo "engine road, with it:"
report "$total" "$events"
