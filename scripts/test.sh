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
# A test that fails is run once more: a second failure fails the run. Either way every failed
# check is listed again at the end, where a long log's tail shows it, so a test that passed only on
# its second run is seen and can be mended rather than lost in the log.
log=Testing/Temporary/SuiteOutput.log
mkdir -p Testing/Temporary
status=0
ctest --output-on-failure -j "$test_jobs" --timeout 300 --repeat until-pass:2 2>&1 | tee "$log" || status=$?
if grep -q -E '^(FAIL!|  +Loc:)|\*\*\*(Failed|Timeout|Exception)' "$log"; then
  echo
  echo "Failed in this run (a test that ctest's list above does not name passed on its second run):"
  grep -E '^FAIL!|^ +Loc:|\*\*\*(Failed|Timeout|Exception)' "$log"
fi
exit "$status"
