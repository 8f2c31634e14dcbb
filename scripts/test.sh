#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the include directions,
# the formatting and clang-tidy over the changed files first, then the
# threaded parts and every end-to-end session of the whole game under
# ThreadSanitizer, a short run of every fuzz target, the Debian package of the
# release build, the browser build in Chromium, and every test under
# AddressSanitizer and
# UndefinedBehaviorSanitizer (its summary comes last).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
# VATT_JOBS caps the parallel jobs (a machine shared by several builds).
jobs=${VATT_JOBS:-$(nproc)}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The folders include each other only downwards.
bash "$root/scripts/check_includes.sh"
# Every C++ file as .clang-format has it, and clang-tidy (.clang-tidy) clean
# on the files this change touches. The tidy folder is only configured, with
# every target (fuzz and benchmarks too), so that each file has its command.
bash "$root/scripts/check_format.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/tidy" -DCMAKE_BUILD_TYPE=Debug -DVATT_FUZZ=ON \
  -DVATT_BENCH=ON -DVATT_DATA=ON >/dev/null
bash "$root/scripts/check_tidy.sh" "$root/build/tidy"

# Test suites of the threaded parts carry "Threaded" in their names; the
# end-to-end sessions run the whole game (MIDI music through the sound font
# among them), so a race anywhere in it fails here. The data set of this build
# is made by tools built without the sanitizer.
cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DVATT_TSAN=ON -DVATT_BENCH=OFF -DVATT_DATA=ON
cmake --build "$root/build/tsan" -j "$jobs" --target vatt_core_tests vatt_tests vatterbine vatt-e2e data
ctest --test-dir "$root/build/tsan" --output-on-failure -j "$jobs" -R "Threaded|^e2e_"

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVATT_FUZZ=ON -DVATT_TESTS=ON -DVATT_BENCH=OFF -DVATT_DATA=OFF
cmake --build "$root/build/fuzz" -j "$jobs" --target fuzz_all
ctest --test-dir "$root/build/fuzz" --output-on-failure -j "$jobs" -L fuzz

# The release build and its Debian package, looked into (dpkg-deb -c, lintian).
bash "$root/scripts/package.sh"

# The browser build (scripts/web.sh) in headless Chromium: the same script
# as the release build's game gives the same trace and pictures, the records
# survive a reload, touch takes steps.
bash "$root/tests/web/run.sh" "$root/build/release"

# How hard every stage is, measured by the solver on the release build (under
# a sanitizer the search takes many times as long): the table goes to
# build/release/stage-difficulty.txt.
if [ -d "$root/src/solver" ]; then
  bash "$root/scripts/stage_difficulty.sh" "$root/build/release"
fi

# The benchmarks are built here too (not run: speed is measured, never
# asserted), so that one that no longer compiles fails the test command.
cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DVATT_SANITIZE=ON -DVATT_BENCH=ON
cmake --build "$root/build/asan" -j "$jobs"
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs"
