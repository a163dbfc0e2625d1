#!/usr/bin/env bash
# Instructions of one call of each timed routine and of its reference in sort_compare, counted
# by callgrind (exact and repeatable, unlike times), with their ratio.
# Usage: bench/count_instructions.sh [BUILD_DIR]   (default build/release, where it builds the tool)
# Needs valgrind. Takes about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target sort_compare -j2 >/dev/null
tool=$build/bench/sort_compare

# count ROUTINE SIDE: instructions collected inside measureOnce, the one call
count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measureOnce*' \
        "$tool" --once "$1" "$2" 2>&1 | awk '/Collected :/{print $NF}'
}

printf '%-20s %14s %14s %8s\n' routine library reference ratio
for routine in insertionSort binaryInsertionSort shellSort merge mergeSort quickSort; do
    library=$(count "$routine" library)
    reference=$(count "$routine" reference)
    printf '%-20s %14s %14s %8s\n' "$routine" "$library" "$reference" \
        "$(awk -v a="$library" -v b="$reference" 'BEGIN{printf "%.4f", a / b}')"
done
