#!/usr/bin/env bash
# Builds the benchmarks in a Release tree and runs them on one core (the threaded links on two).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVX_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target bench_mavlink bench_receive_path bench_log_replay bench_udp_link bench_ulog bench_geotag \
    bench_mavlink_messages
taskset -c 0 build/release/bench/bench_mavlink "$@"
taskset -c 0 build/release/bench/bench_receive_path "$@"
taskset -c 0 build/release/bench/bench_ulog "$@"
# The receive path with and without the inspector, and the chart refresh, on the GUI thread.
taskset -c 0 build/release/bench/bench_mavlink_messages "$@"
# The geotag worker's run on one core, as on its thread.
taskset -c 0 build/release/bench/bench_geotag "$@"
# The replay's worker thread and the GUI thread each get a core.
taskset -c 0,1 build/release/bench/bench_log_replay "$@"
# So do the UDP link's worker thread and the GUI thread (the sender shares them).
taskset -c 0,1 build/release/bench/bench_udp_link "$@"
