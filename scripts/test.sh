#!/usr/bin/env bash
# Installs what the project needs, builds it with its tests and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVX_BUILD_TESTS=ON -DKVX_BUILD_BENCH=ON
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs" --timeout 300
