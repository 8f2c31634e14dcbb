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
# The order of the stages is set by the states the solver visits, so the
# curve depends on how it counts them: curve=0 only reports it in the table.
curve=1
cmake -DVATT_STAGE="$build/tools/vatt-stage/vatt-stage" -DPLAIN="$build/data-work/plain" \
  -DSTAGES="$root/assets/stages" -DOUT="$build/stage-difficulty.txt" -DSECONDS=120 -DBUDGET=900 \
  -DOPTIMAL_UP_TO=25 -DHARD_FROM=26 -DHARD_STEPS=80 -DBREATHERS="$breathers" -DCURVE=$curve \
  -P "$root/tests/data/check_difficulty.cmake"
