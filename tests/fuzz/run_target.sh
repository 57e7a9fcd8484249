#!/bin/sh
# One fuzz target for a bounded time: its seeds first, then whatever it finds, kept in a
# corpus of its own beside the build.  A crash, a failed check or a hang fails the run and
# leaves the input in the artifacts directory.
#   run_target.sh BINARY SEEDS WORK_DIR SECONDS
set -eu
binary=$1
seeds=$2
work=$3
seconds=$4
mkdir -p "$work/corpus" "$work/artifacts"
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
