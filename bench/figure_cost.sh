#!/usr/bin/env bash
# What --figure and --report add to a whole kestrova-batch process, fonts loaded from cold, and
# the size of a careful default run's report. A run of two tiny sizes takes a few milliseconds;
# the same run with an output costs that output's time more. Medians of 21 runs each.
# Usage: bench/figure_cost.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target kestrova-batch -j2 >/dev/null
batch=$build/kestrova-batch
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
tiny=(--lower 1000 --upper 2000 --points 2 --iterations 1 --seed 1 --quiet)

# median_ms ARGS...: the median wall time of 21 runs, in milliseconds.
median_ms() {
    local times=() start end
    for _ in $(seq 21); do
        start=$(date +%s%N)
        "$batch" "${tiny[@]}" "$@" 2>/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[11] / 1000}'
}

base=$(median_ms)
echo "run alone:                      $base ms"
for output in "--figure $out/f.svg" "--figure $out/f.png" "--figure $out/f.pdf" \
    "--report $out/r.html"; do
    # shellcheck disable=SC2086  # the option and its file are two words
    with=$(median_ms $output)
    printf '%-31s %s ms (%+.1f ms)\n' "with ${output%% *} ${output##*.}:" "$with" \
        "$(echo "$with - $base" | bc)"
done
"$batch" --careful --seed 1 --quiet --report "$out/careful.html" 2>/dev/null
echo "report of a careful default run: $(stat -c %s "$out/careful.html") bytes"
