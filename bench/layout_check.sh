#!/usr/bin/env bash
# Where the routines' code lies, and what kestrova-batch --careful reads beside a timing loop of
# its own (bench/layout/layout_check.cpp), at 1,000 and 10,000 keys:
#  1. each routine's spread across 8 code placements (max/min of the placements' medians), with
#     the release build's flags alone and with KESTROVA_CODE_ALIGNMENT, beside the routines linked
#     as the programs link them; every other variant built (-DKESTROVA_LAYOUT_TRIALS=ON) too;
#  2. careful runs (--iterations 1 --batches 101, and the default 4 x 9) beside the harness's
#     median of 101 fresh single sorts, at the program's own layout (the linked routines) and at
#     every placement, in alternating rounds; each figure the median of the rounds' ratios;
#  3. with OTHER_BATCH (a kestrova-batch built otherwise, e.g. -DKESTROVA_CODE_ALIGNMENT=), the
#     wall time of a careful default run beside it, in alternating rounds.
# Usage: bench/layout_check.sh BUILD_DIR [ROUNDS] [CAREFUL_ROUNDS] [OTHER_BATCH [WALL_ROUNDS]]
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

# The unaligned and aligned libraries first, then any other variant, each in padding order.
libraries=()
for variant in unaligned aligned $(ls "$build/bench/layout" | sed -n 's/^liblayout_\(.*\)_0\.so$/\1/p' |
    grep -vx -e unaligned -e aligned); do
    for k in 0 1 2 3 4 5 6 7; do
        libraries+=("$build/bench/layout/liblayout_${variant}_$k.so")
    done
done
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== 1. spread across code placements: $rounds rounds of 9 sorts per placement"
"${pin[@]}" "$harness" --sizes 1000,10000 --rounds "$rounds" --sorts 9 --seed 1 "${libraries[@]}" \
    2>/dev/null

echo
echo "== 2. kestrova-batch --careful beside the harness: $careful_rounds alternating rounds"
one=(--lower 1000 --upper 10000 --points 2 --quiet)
for round in $(seq "$careful_rounds"); do
    run_harness() {
        "${pin[@]}" "$harness" --sizes 1000,10000 --rounds 1 --sorts 101 --seed "$round" \
            --csv "$out/harness-$round.csv" "${libraries[@]}" >/dev/null 2>&1
    }
    run_batch() {
        "${pin[@]}" "$batch" "${one[@]}" --seed "$round" --careful --iterations 1 --batches 101 \
            --csv "$out/single-$round.csv" 2>/dev/null
        "${pin[@]}" "$batch" "${one[@]}" --seed "$round" --careful --csv "$out/default-$round.csv" \
            2>/dev/null
    }
    if [ $((round % 2)) = 1 ]; then run_harness; run_batch; else run_batch; run_harness; fi
done
python3 - "$out" "$careful_rounds" <<'PY'
import collections, csv, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
columns = {"insertionSort": "insertion_sort", "binaryInsertionSort": "binary_insertion_sort",
           "shellSort": "shell_sort", "mergeSort": "merge_sort", "quickSort": "quick_sort"}
sizes = [1000, 10000]
harness = collections.defaultdict(dict)  # (placement, routine, size) -> {round: seconds}
variants = {}
for r in range(1, rounds + 1):
    with open(f"{out}/harness-{r}.csv") as f:
        for row in csv.DictReader(f):
            harness[row["placement"], row["routine"], int(row["size"])][r] = float(row["seconds"])
            variants[row["placement"]] = row["variant"]
def batch(kind, r, routine, size):
    with open(f"{out}/{kind}-{r}.csv") as f:
        for row in csv.DictReader(f):
            if int(row["size"]) == size:
                return float(row[columns[routine]])
def deviation(kind, placement, routine, size):
    ratios = [batch(kind, r, routine, size) / harness[placement, routine, size][r]
              for r in range(1, rounds + 1)]
    return 100 * (statistics.median(ratios) - 1)
print("careful time beside the harness's median of 101 fresh single sorts (median of the rounds'"
      " ratios, %):")
print(f"  {'routine':20} {'size':>6}  {'harness us':>10}  {'1 x 101':>8}  {'4 x 9':>6}   "
      "1 x 101 beside the other placements, per variant: lowest to highest")
for routine in columns:
    for size in sizes:
        h = statistics.median(harness["linked", routine, size].values())
        line = (f"  {routine:20} {size:6}  {h * 1e6:10.1f}  {deviation('single', 'linked', routine, size):+8.1f}"
                f"  {deviation('default', 'linked', routine, size):+6.1f}  ")
        for v in dict.fromkeys(variants[p] for p in variants if p != "linked"):
            d = [deviation("single", p, routine, size) for p in variants if variants[p] == v]
            line += f"  {v} {min(d):+.1f} to {max(d):+.1f}"
        print(line)
PY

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
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
