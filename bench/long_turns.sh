#!/usr/bin/env bash
# What a careful run of long turns costs beside its sorts (not part of the test run): a careful
# run of ROUTINES over LOWER..UPPER (POINTS sizes, ITERATIONS sorts a batch, BATCHES batches)
# and Google Benchmark timing the same sorts and repetitions (careful_cost), in alternating
# pairs on one processor: each one's wall time and the ratio, pair by pair; and how many turns
# the careful run ran again.
# Usage: bench/long_turns.sh BUILD_DIR [PAIRS] [LOWER UPPER POINTS ITERATIONS BATCHES ROUTINES]
#        (defaults: 2 pairs; 60000 100000 5 1 5 insertionSort,shellSort)
set -euo pipefail
cpu=${KESTROVA_BENCH_CPU:-0}
build=${1:?usage: long_turns.sh BUILD_DIR [PAIRS] [LOWER UPPER POINTS ITERATIONS BATCHES ROUTINES]}
pairs=${2:-2}
lower=${3:-60000} upper=${4:-100000} points=${5:-5} iterations=${6:-1} batches=${7:-5}
routines=${8:-insertionSort,shellSort}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

seconds() {  # COMMAND...: its wall time in seconds, its output kept in $out/last.txt
    local start end
    start=$(date +%s.%N)
    "$@" >"$out/last.txt" 2>&1
    end=$(date +%s.%N)
    python3 -c "print($end - $start)"
}

for pair in $(seq "$pairs"); do
    a=$(seconds taskset -c "$cpu" "$build/kestrova-batch" --careful --seed "$pair" --lower "$lower" \
        --upper "$upper" --points "$points" --iterations "$iterations" --batches "$batches" \
        --routines "$routines" --csv /dev/null)
    reruns=$(sed -n 's/.* \([0-9]*\) turns\{0,1\} run again.*/\1/p' "$out/last.txt" | head -1)
    b=$(seconds taskset -c "$cpu" "$build/bench/careful_cost" "$lower" "$upper" "$points" \
        "$iterations" "$batches" ${routines//,/ } --benchmark_report_aggregates_only=true)
    printf 'pair %d: careful run %.1f s (%s turns run again), Google Benchmark %.1f s, ratio %.3f\n' \
        "$pair" "$a" "${reruns:-?}" "$b" "$(python3 -c "print($a / $b)")"
done
