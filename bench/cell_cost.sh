#!/usr/bin/env bash
# What a cell for each plug-in costs a careful run: the whole run's wall time with two plug-ins
# (kestrova's quick sort as quickA and quickPlus8) beside the five, in this build against another
# (a build from before the cells, or any other), in alternating pinned runs (farm-bench: A B A B,
# the ratio taken pair by pair). Every hand-over of a turn (two signals and a message) lies
# outside the timed intervals, so only the run's length can show it.
# Usage: bench/cell_cost.sh BUILD_DIR OTHER_BUILD_DIR [RUNS] [extra kestrova-batch options...]
set -euo pipefail
build=${1:?usage: cell_cost.sh BUILD_DIR OTHER_BUILD_DIR [RUNS] [options...]}
other=${2:?usage: cell_cost.sh BUILD_DIR OTHER_BUILD_DIR [RUNS] [options...]}
runs=${3:-10}
shift $(($# >= 3 ? 3 : 2))
twins=$build/bench/compare
run=(--careful --seed 1 --quiet --routine "$twins/libtwin_quickA.so"
     --routine "$twins/libtwin_quickPlus8.so" "$@")
farm-bench -n "$runs" --pin "${KESTROVA_BENCH_CPU:-0}" --timeout 3000 \
    --vs "$other/kestrova-batch ${run[*]}" -- "$build/kestrova-batch" "${run[@]}"
