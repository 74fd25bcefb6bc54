#!/usr/bin/env bash
# Installs what the project needs, builds it with its tests and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
jobs="$(nproc 2>/dev/null || echo 2)"
# Line tables only: failures still show file and line, and the tree, its links and the ccache stay a
# quarter the size full debug information makes them (about 200 test programs each link the areas).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKVX_BUILD_TESTS=ON -DKVX_BUILD_BENCH=ON
cmake --build build/test -j "$jobs"
cd build/test
# Most tests spend their time waiting on sockets, timers and the scripted vehicles, so on a small
# machine four at a time finish in little more than half the time two take (3.6 against 6.5
# minutes on two cores); a larger machine runs one a core.
test_jobs=$(( jobs < 4 ? 4 : jobs ))
# 300 s a test (kvx_add_test's default too): the slowest, tst_PhotoVideoControlView, takes about 75 s
# on two busy cores, the next about 30 s.
ctest --output-on-failure -j "$test_jobs" --timeout 300
