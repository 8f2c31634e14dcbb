#!/usr/bin/env bash
# The quick loop while working: one debug build (no sanitizer, no benchmarks)
# with the data set, the include check, and every test of that build but the
# long ones (labelled "long": the sessions that play the whole data set, the
# kill loop, two games at once, the stages' difficulty): both unit test
# programs, the short end-to-end sessions, the tools' and the data's checks.
# It proves less than scripts/test.sh, which is what a change must pass
# before it lands.
#
# Usage: quick_test.sh [CTEST ARGS...]   (VATT_JOBS caps the parallel jobs;
# e.g. quick_test.sh -R Editor runs only what matches)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VATT_JOBS:-$(nproc)}
build=$root/build/quick
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

bash "$root/scripts/check_includes.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVATT_BENCH=OFF -DVATT_DATA=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure -LE long "$@"
