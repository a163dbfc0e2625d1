#!/usr/bin/env bash
# Where the routines' code lies, and what kestrova-batch --careful reads beside a timing loop of
# its own (bench/layout/layout_check.cpp), at 1,000 and 10,000 keys:
#  1. each routine's spread across 8 code placements (max/min of the placements' medians), with
#     the release build's flags alone and with KESTROVA_CODE_ALIGNMENT, beside the routines linked
#     as the programs link them; every other variant built (-DKESTROVA_LAYOUT_TRIALS=ON) too;
#  2. careful runs (--iterations 1 --batches 101, and the default 4 x 9) beside the harness's
#     median of 101 fresh single sorts, timed back to back ("grouped") and each after another
#     routine or size ("mixed"), at the program's own layout (the linked routines), and grouped at
#     the unaligned and aligned placements; alternating rounds, each figure the median of the
#     rounds' ratios;
#  3. with OTHER_BATCH (a kestrova-batch built otherwise, e.g. -DKESTROVA_CODE_ALIGNMENT=), the
#     wall time of a careful default run beside it, in alternating rounds.
# Usage: bench/layout_check.sh BUILD_DIR [ROUNDS] [CAREFUL_ROUNDS] [OTHER_BATCH [WALL_ROUNDS]]
# (21, 5 and 9 rounds by default; 0 rounds leave a part out)
set -euo pipefail
# Every run on one processor (KESTROVA_BENCH_CPU, default 0): the processors of a virtual machine
# can differ in speed, and a run that lands on the other one measures that instead.
pin=(taskset -c "${KESTROVA_BENCH_CPU:-0}")
usage="usage: layout_check.sh BUILD_DIR [ROUNDS] [CAREFUL_ROUNDS] [OTHER_BATCH [WALL_ROUNDS]]"
build=${1:?$usage}
rounds=${2:-21}
careful_rounds=${3:-5}
other=${4:-}
wall_rounds=${5:-9}
batch="$build/kestrova-batch"
harness="$build/bench/layout_check"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# placed VARIANT...: the libraries of each variant, in padding order.
placed() {
    for variant in "$@"; do
        for k in 0 1 2 3 4 5 6 7; do
            echo "$build/bench/layout/liblayout_${variant}_$k.so"
        done
    done
}
# The unaligned and aligned libraries first, then those of any other variant built.
mapfile -t libraries < <(placed unaligned aligned $(ls "$build/bench/layout" |
    sed -n 's/^liblayout_\(.*\)_0\.so$/\1/p' | grep -vx -e unaligned -e aligned))
mapfile -t compared < <(placed unaligned aligned)
load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }
load

if [ "$rounds" -gt 0 ]; then
    echo "== 1. spread across code placements: $rounds rounds of 9 sorts per placement"
    "${pin[@]}" "$harness" --sizes 1000,10000 --rounds "$rounds" --sorts 9 --seed 1 \
        "${libraries[@]}" 2>/dev/null
    load
fi

if [ "$careful_rounds" -gt 0 ]; then
    echo
    echo "== 2. kestrova-batch --careful beside the harness: $careful_rounds alternating rounds"
    one=(--lower 1000 --upper 10000 --points 2 --quiet)
    # The harness two ways: each routine and size's sorts back to back (every placement, so that
    # the other layouts are compared too), and mixed, each sort after another routine or size's
    # (the linked routines alone, as a careful run has only its own code).
    run_harness() {
        "${pin[@]}" "$harness" --sizes 1000,10000 --rounds 1 --sorts 101 --seed "$1" \
            --csv "$out/grouped-$1.csv" "${compared[@]}" >/dev/null 2>&1
        "${pin[@]}" "$harness" --sizes 1000,10000 --rounds 1 --sorts 101 --seed "$1" --mixed \
            --csv "$out/mixed-$1.csv" >/dev/null 2>&1
    }
    run_batch() {
        "${pin[@]}" "$batch" "${one[@]}" --seed "$1" --careful --iterations 1 --batches 101 \
            --csv "$out/single-$1.csv" 2>/dev/null
        "${pin[@]}" "$batch" "${one[@]}" --seed "$1" --careful --csv "$out/default-$1.csv" \
            2>/dev/null
    }
    for round in $(seq "$careful_rounds"); do
        if [ $((round % 2)) = 1 ]; then
            run_harness "$round" && run_batch "$round"
        else
            run_batch "$round" && run_harness "$round"
        fi
    done
    python3 - "$out" "$careful_rounds" <<'PY'
import collections, csv, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
columns = {"insertionSort": "insertion_sort", "binaryInsertionSort": "binary_insertion_sort",
           "shellSort": "shell_sort", "mergeSort": "merge_sort", "quickSort": "quick_sort"}
times = collections.defaultdict(dict)  # (kind, placement, routine, size) -> {round: seconds}
variants = {}
for r in range(1, rounds + 1):
    for kind in ["grouped", "mixed"]:
        with open(f"{out}/{kind}-{r}.csv") as f:
            for row in csv.DictReader(f):
                times[kind, row["placement"], row["routine"], int(row["size"])][r] = float(row["seconds"])
                variants.setdefault(row["placement"], row["variant"])
    for kind in ["single", "default"]:
        with open(f"{out}/{kind}-{r}.csv") as f:
            for row in csv.DictReader(f):
                for routine, column in columns.items():
                    times[kind, "linked", routine, int(row["size"])][r] = float(row[column])
def deviation(careful, kind, placement, routine, size):
    a, b = times[careful, "linked", routine, size], times[kind, placement, routine, size]
    return 100 * (statistics.median(a[r] / b[r] for r in range(1, rounds + 1)) - 1)
print("careful runs beside the harness's median of 101 fresh single sorts, at the program's layout:"
      " the median of the rounds' ratios, %")
print(f"  {'':27} {'harness, us':>17}   {'1 x 101 beside':>15}   {'4 x 9 beside':>15}")
print(f"  {'routine':20} {'size':>6} {'grouped':>8} {'mixed':>8}   {'grouped':>7} {'mixed':>7}"
      f"   {'grouped':>7} {'mixed':>7}")
for routine in columns:
    for size in [1000, 10000]:
        g = statistics.median(times["grouped", "linked", routine, size].values())
        m = statistics.median(times["mixed", "linked", routine, size].values())
        print(f"  {routine:20} {size:6} {g * 1e6:8.1f} {m * 1e6:8.1f}   " +
              " ".join(f"{deviation('single', k, 'linked', routine, size):+7.1f}" for k in ["grouped", "mixed"]) +
              "   " +
              " ".join(f"{deviation('default', k, 'linked', routine, size):+7.1f}" for k in ["grouped", "mixed"]))
print("1 x 101 beside the harness (grouped) at the other placements, per variant: lowest to highest, %")
for routine in columns:
    for size in [1000, 10000]:
        line = f"  {routine:20} {size:6}"
        for v in dict.fromkeys(variants[p] for p in variants if p != "linked"):
            d = [deviation("single", "grouped", p, routine, size) for p in variants if variants[p] == v]
            line += f"   {v} {min(d):+6.1f} to {max(d):+6.1f}"
        print(line)
PY
    load
fi

if [ -n "$other" ]; then
    echo
    echo "== 3. wall time of kestrova-batch --careful --seed 1 --quiet beside $other:" \
        "$wall_rounds alternating rounds"
    for round in $(seq "$wall_rounds"); do
        for who in this other; do
            [ $((round % 2)) = 0 ] && who=$([ "$who" = this ] && echo other || echo this)
            program=$batch
            [ "$who" = other ] && program=$other
            start=$(date +%s.%N)
            "${pin[@]}" "$program" --careful --seed 1 --quiet 2>/dev/null >/dev/null
            echo "$round $who $(echo "$(date +%s.%N) - $start" | bc)" >>"$out/walls"
        done
    done
    python3 - "$out/walls" <<'PY'
import collections, statistics, sys
walls = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    r, who, t = line.split()
    walls[who][r] = float(t)
ratios = [walls["this"][r] / walls["other"][r] for r in walls["this"]]
print(f"  this build {statistics.median(walls['this'].values()):.2f} s, the other"
      f" {statistics.median(walls['other'].values()):.2f} s; ratio {statistics.median(ratios):.3f}"
      f" (median of the rounds' ratios; {min(ratios):.3f} to {max(ratios):.3f})")
PY
    load
fi
