#!/bin/sh
# The speed and size measurements, never part of the tests: each prints kov's figure beside
# its yardstick's from the same run, and the goal it is held to.
#   sh bench/run.sh [command-files|start-up|external|relay|typed|memory|soak|lookups|dos ...]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
host=$root/build/host
dos=$root/build/dos
[ $# -gt 0 ] || set -- command-files start-up external relay typed memory soak lookups dos fuzz
[ -x "$host/kov" ] || { echo "bench: $host/kov is missing (make host)" >&2; exit 2; }
command -v dash >/dev/null 2>&1 || { echo "bench: dash is missing (apt-get install dash)" >&2; exit 2; }

status=0
for bench in "$@"; do
    case $bench in
    command-files|start-up|external|relay|typed|memory|soak)
        python3 "$root/bench/host_bench.py" "$host/kov" "$bench" || status=1 ;;
    lookups)
        ninja -C "$host" kov_lookup_bench >/dev/null 2>&1 || { status=1; continue; }
        "$host/kov_lookup_bench" | tee "$host/lookup_bench.txt" || status=1
        sed -n 's|^10,000 / 100: \([0-9.]*\) (full names), \([0-9.]*\) (abbreviations).*|lookups: 10,000 names against 100: \1x for full names, \2x for abbreviations (goal: within 2x)|p' \
            "$host/lookup_bench.txt" ;;
    dos)
        if [ -f "$dos/KOV.COM" ]; then
            python3 "$root/bench/dos_bench.py" "$dos" || status=1
            python3 "$root/bench/dos_swap_phases.py" "$dos" || status=1
        else
            echo "bench: $dos/KOV.COM is missing (make dos)" >&2
            status=1
        fi ;;
    fuzz)
        # Each fuzz target for twenty seconds from its seeds (goal: 20,000 executions a second).
        if [ -x "$host/fuzz/session_fuzz" ]; then
            sh "$root/bench/fuzz_rate.sh" "$host/fuzz" "$root/tests/fuzz/seeds" 20 || status=1
        else
            echo "bench: the fuzz targets are missing (clang++ and make host)" >&2
            status=1
        fi ;;
    *)
        echo "bench: no benchmark called $bench" >&2
        status=2 ;;
    esac
done
exit $status
