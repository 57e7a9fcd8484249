#!/bin/sh
# Builds the fuzz targets with clang++ and runs each for the given number of seconds, then
# prints the executions and the time of every target.  Fails when any target found a fault;
# the input that shows it is left in build/fuzz/runs/TARGET/artifacts.
#   sh tests/fuzz/run.sh [SECONDS] [TARGET...]
set -u
seconds=${1:-60}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
compiler=$(command -v clang++-14 || command -v clang++) || { echo "fuzz: clang++ is needed" >&2; exit 2; }

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" >/dev/null || exit 2
ninja -C "$build" >/dev/null || { ninja -C "$build"; exit 2; }

if [ $# -eq 0 ]; then
    set -- $(for source in "$root"/tests/fuzz/*_fuzz.cpp; do basename "$source" .cpp; done)
fi

failed=""
summary=""
for target in "$@"; do
    log=$build/runs/$target.log
    mkdir -p "$build/runs"
    start=$(date +%s)
    sh "$root/tests/fuzz/run_target.sh" "$build/$target" "$root/tests/fuzz/seeds/$target" \
        "$build/runs/$target" "$seconds" >"$log" 2>&1
    status=$?
    elapsed=$(( $(date +%s) - start ))
    executions=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -n 1)
    corpus=$(ls "$build/runs/$target/corpus" | wc -l)
    if [ $status -eq 0 ]; then verdict=ok; else verdict=FAILED; failed="$failed $target"; fi
    line=$(printf '%-26s %-7s %10s executions %5s s %6s corpus files' "$target" "$verdict" "${executions:-?}" "$elapsed" "$corpus")
    echo "$line"
    summary="$summary$line
"
    if [ $status -ne 0 ]; then
        grep -E -A4 'FUZZ CHECK FAILED|ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error' "$log" | head -n 20
        ls "$build/runs/$target/artifacts"
    fi
done

if [ -n "$failed" ]; then
    echo "fuzz: faults found in:$failed (logs in $build/runs)" >&2
    exit 1
fi
