#!/usr/bin/env bash
# Where the routines' code lies, and what kestrova-batch --careful reads beside a timing loop of
# its own (bench/layout/layout_check.cpp), at 1,000 and 10,000 keys:
#  1. each routine's spread across 8 code placements (max/min of the placements' medians over the
#     rounds of 3 processes), with the release build's flags alone and with
#     KESTROVA_CODE_ALIGNMENT, beside the routines linked as the programs link them; every other
#     variant built (-DKESTROVA_LAYOUT_TRIALS=ON) too;
#  2. careful runs (--iterations 1 --batches 101, and the default 4 x 9) beside the harness's
#     median of 101 fresh single sorts, timed back to back ("grouped") and each after another
#     routine or size ("mixed"), at the program's own layout (the linked routines); and beside
#     its median of 21 at every unaligned and aligned placement; alternating rounds, each figure
#     the median of the rounds' ratios;
#  3. with OTHER_BATCH (a kestrova-batch built otherwise, e.g. -DKESTROVA_CODE_ALIGNMENT=), the
#     wall time of a careful default run beside it, in alternating rounds.
# Usage: bench/layout_check.sh BUILD_DIR [ROUNDS] [CAREFUL_ROUNDS] [OTHER_BATCH [WALL_ROUNDS]]
# (7 rounds per process, 5 and 9 by default; 0 rounds leave a part out)
set -euo pipefail
# Every run on one processor (KESTROVA_BENCH_CPU, default 0): the processors of a virtual machine
# can differ in speed, and a run that lands on the other one measures that instead.
pin=(taskset -c "${KESTROVA_BENCH_CPU:-0}")
usage="usage: layout_check.sh BUILD_DIR [ROUNDS] [CAREFUL_ROUNDS] [OTHER_BATCH [WALL_ROUNDS]]"
build=${1:?$usage}
rounds=${2:-7}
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
    echo "== 1. spread across code placements: 3 processes of $rounds rounds, 9 sorts per placement"
    # Three processes, since a copy of a routine now and then runs slow for a whole process
    # (insertion sort, by a third, at 1,000 keys), wherever it lies: a placement's median over
    # the rounds of all three is its layout's time, and each process's own spread is shown too.
    for process in 1 2 3; do
        "${pin[@]}" "$harness" --sizes 1000,10000 --rounds "$rounds" --sorts 9 \
            --seed "$process" --csv "$out/spread-$process.csv" "${libraries[@]}" \
            >"$out/spread-$process.txt" 2>/dev/null
    done
    sed -n '1,/^$/p' "$out/spread-1.txt"
    python3 - "$out" <<'PY'
import collections, csv, math, statistics, sys
out = sys.argv[1]
times = collections.defaultdict(dict)  # (routine, size) -> {(process, round): {placement: s}}
variants, routines, sizes = {}, [], []
for process in [1, 2, 3]:
    with open(f"{out}/spread-{process}.csv") as f:
        for row in csv.DictReader(f):
            cell = row["routine"], int(row["size"])
            round_ = times[cell].setdefault((process, row["round"]), {})
            round_[row["placement"]] = float(row["seconds"])
            variants.setdefault(row["placement"], row["variant"])
            routines += [row["routine"]] if row["routine"] not in routines else []
            sizes += [int(row["size"])] if int(row["size"]) not in sizes else []
def medians(cell, processes):
    """Each placement's median over the rounds of its time over the round's median placement."""
    ratios = collections.defaultdict(list)
    for (process, _), round_ in times[cell].items():
        if process in processes:
            middle = statistics.median(round_.values())
            for p, t in round_.items():
                ratios[p].append(t / middle)
    return {p: statistics.median(v) for p, v in ratios.items()}
cells = [(r, n) for r in routines for n in sizes]
every = {cell: medians(cell, [1, 2, 3]) for cell in cells}
print("each placement beside the linked routines, over all 3 processes, %:")
print(f"  {'placement':14}" + "".join(f" {r[:9]:>9}@{n:<6}" for r, n in cells))
for p in variants:
    if p != "linked":
        print(f"  {p:14}" + "".join(f" {100 * (every[c][p] / every[c]['linked'] - 1):+16.1f}"
                                    for c in cells))
print("spread across placements (slowest median / fastest); over all 3 processes, then each's own:")
for v in dict.fromkeys(variants[p] for p in variants if p != "linked"):
    members = [p for p in variants if variants[p] == v]
    print(f"  {v}")
    for r in routines:
        line = f"    {r:20}"
        for n in sizes:
            spread = lambda m: max(m[p] for p in members) / min(m[p] for p in members)
            own = [spread(medians((r, n), [process])) for process in [1, 2, 3]]
            mean = math.exp(statistics.mean(math.log(every[r, n][p] / every[r, n]["linked"])
                                            for p in members))
            line += (f"  {n:6} keys {spread(every[r, n]):.3f} ({' '.join(f'{s:.3f}' for s in own)};"
                     f" {100 * (mean - 1):+5.1f} % beside linked)")
        print(line)
PY
    load
fi

if [ "$careful_rounds" -gt 0 ]; then
    echo
    echo "== 2. kestrova-batch --careful beside the harness: $careful_rounds alternating rounds"
    one=(--lower 1000 --upper 10000 --points 2 --quiet)
    # The harness two ways at the program's layout (the linked routines alone, as a careful run
    # has only its own code): each routine and size's sorts back to back, and mixed, each sort
    # after another routine or size's; then 21 sorts back to back from every placement.
    run_harness() {
        local each=("${pin[@]}" "$harness" --sizes 1000,10000 --rounds 1 --seed "$1")
        "${each[@]}" --sorts 101 --csv "$out/grouped-$1.csv" >/dev/null 2>&1
        "${each[@]}" --sorts 101 --mixed --csv "$out/mixed-$1.csv" >/dev/null 2>&1
        "${each[@]}" --sorts 21 --csv "$out/placed-$1.csv" "${compared[@]}" >/dev/null 2>&1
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
    for kind in ["grouped", "mixed", "placed"]:
        with open(f"{out}/{kind}-{r}.csv") as f:
            for row in csv.DictReader(f):
                key = kind, row["placement"], row["routine"], int(row["size"])
                times[key][r] = float(row["seconds"])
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
        d = [deviation(careful, kind, "linked", routine, size)
             for careful in ["single", "default"] for kind in ["grouped", "mixed"]]
        print(f"  {routine:20} {size:6} {g * 1e6:8.1f} {m * 1e6:8.1f}   {d[0]:+7.1f} {d[1]:+7.1f}"
              f"   {d[2]:+7.1f} {d[3]:+7.1f}")
print("1 x 101 beside the harness's median of 21 sorts back to back at each placement, per variant:"
      " lowest to highest, %")
for routine in columns:
    for size in [1000, 10000]:
        line = f"  {routine:20} {size:6}"
        for v in dict.fromkeys(variants.values()):
            d = [deviation("single", "placed", p, routine, size)
                 for p in variants if variants[p] == v]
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
