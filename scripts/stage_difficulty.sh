#!/usr/bin/env bash
# Measures every stage of a build's data set with the solver and writes the
# table of difficulty (stage, fewest steps, shipped solution's steps, states
# the search visited, seconds) to BUILD/stage-difficulty.txt; fails when a
# stage is not proven, and with curve=1 when the curve of difficulty is broken (see
# tests/data/check_difficulty.cmake).  Usage: stage_difficulty.sh BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
# Stages that may be easier than the median of the five before them: a
# breather after a hard one. The README's stage table says why for each.
breathers=""
# The curve is reported in the table but does not fail the check yet: the
# solver's way of counting states is still changing, and the order of the
# stages is set by it.
curve=0
cmake -DVATT_STAGE="$build/tools/vatt-stage/vatt-stage" -DPLAIN="$build/data-work/plain" \
  -DSTAGES="$root/assets/stages" -DOUT="$build/stage-difficulty.txt" -DSECONDS=120 -DBUDGET=900 \
  -DOPTIMAL_UP_TO=25 -DHARD_FROM=26 -DHARD_STEPS=80 -DBREATHERS="$breathers" -DCURVE=$curve \
  -P "$root/tests/data/check_difficulty.cmake"
