#!/bin/sh
# Executions a second of each fuzz target over the same seconds, from its seeds in a fresh
# working directory, one target at a time.
#   sh bench/fuzz_rate.sh FUZZ_BUILD_DIR SEEDS_DIR SECONDS [TARGET...]
set -u
build=$1; seeds=$2; seconds=$3; shift 3
[ $# -gt 0 ] || set -- $(cd "$seeds" && ls)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Other work on the machine lowers every rate: the load before and after says how much.
load() { printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"; }
load
for target in "$@"; do
    mkdir -p "$work/$target/corpus"
    "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$work/$target/corpus" "$seeds/$target" >"$work/$target.log" 2>&1
    runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$work/$target.log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: //p' "$work/$target.log" | tail -n 1)
    printf '%-26s %10s executions %8s a second\n' "$target" "${runs:-?}" "${rate:-?}"
done
load
