#!/usr/bin/env bash
# The figures behind the README's "Reading the numbers", measured with kestrova-batch:
#  1. identical copies: the control window's way (one batch of copies of the same keys) against
#     the median of single sorts of fresh files, at 1,000 keys, with 4 and 100 iterations;
#  2. one batch per point: how far single points of RUNS identical runs stray from their median,
#     on a quiet machine and with one busy loop per processor beside it;
#  3. pairs of routines whose order changes between those runs, random and ordered keys;
#  4. what merge sort allocates per sort.
# Usage: bench/reading_numbers.sh BUILD_DIR [RUNS] [SEED]
set -euo pipefail
# Every run on one processor (KESTROVA_BENCH_CPU, default 0): the processors of a virtual machine
# can differ in speed by a quarter, and a run that lands on the other one measures that instead.
pin=(taskset -c "${KESTROVA_BENCH_CPU:-0}")
build=${1:?usage: reading_numbers.sh BUILD_DIR [RUNS] [SEED]}
runs=${2:-10}
seed=${3:-1}
batch="$build/kestrova-batch"
out=$(mktemp -d)
busy=()
cleanup() {
    [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT

one_size=(--lower 1000 --upper 1001 --points 1 --seed "$seed" --quiet)
"${pin[@]}" "$batch" "${one_size[@]}" --careful --iterations 1 --batches 101 --csv "$out/fresh.csv" 2>/dev/null
"${pin[@]}" "$batch" "${one_size[@]}" --iterations 4 --csv "$out/window4.csv" 2>/dev/null
"${pin[@]}" "$batch" "${one_size[@]}" --iterations 100 --csv "$out/window100.csv" 2>/dev/null

for run in $(seq "$runs"); do
    "${pin[@]}" "$batch" --quiet --seed "$seed" --csv "$out/random-quiet-$run.csv" 2>/dev/null
    "${pin[@]}" "$batch" --quiet --order ordered --csv "$out/ordered-quiet-$run.csv" 2>/dev/null
done
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    busy+=($!)
done
for run in $(seq "$runs"); do
    "${pin[@]}" "$batch" --quiet --seed "$seed" --csv "$out/random-loaded-$run.csv" 2>/dev/null
done
kill "${busy[@]}" 2>/dev/null || true
busy=()

python3 - "$out" "$runs" <<'PY'
import csv, itertools, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
names = ["insertion_sort", "binary_insertion_sort", "shell_sort", "merge_sort", "quick_sort"]

def rows(name):
    with open(f"{out}/{name}.csv") as f:
        return list(csv.DictReader(f))

print("1. identical copies, 1000 keys, seconds per sort against the median of 101 fresh single sorts")
fresh, w4, w100 = rows("fresh")[0], rows("window4")[0], rows("window100")[0]
for r in names:
    f = float(fresh[r])
    print(f"  {r:22} fresh {f * 1e6:7.2f} us   4 iterations {100 * (float(w4[r]) / f - 1):+6.1f} %"
          f"   100 iterations {100 * (float(w100[r]) / f - 1):+6.1f} %")

def runs_of(kind):
    return [rows(f"{kind}-{i}") for i in range(1, runs + 1)]

print(f"2. single points of {runs} runs of the default experiment (same keys) against their median")
for kind in ["random-quiet", "random-loaded"]:
    worst = {}
    all_runs = runs_of(kind)
    for r in names:
        for i in range(len(all_runs[0])):
            values = [float(run[i][r]) for run in all_runs]
            m = statistics.median(values)
            worst[r] = max(worst.get(r, 0.0), max(values) / m)
    label = "quiet " if kind.endswith("quiet") else "loaded"
    print(f"  {label}: largest point / median " +
          ", ".join(f"{r.replace('_sort', '')} {worst[r]:.2f}x" for r in names))

print(f"3. pairs whose order changes between the {runs} runs, and at how many of the 10 sizes")
for kind in ["random-quiet", "ordered-quiet"]:
    all_runs = runs_of(kind)
    found = []
    for a, b in itertools.combinations(names, 2):
        sizes = sum(1 for i in range(len(all_runs[0]))
                    if 0 < sum(float(run[i][a]) < float(run[i][b]) for run in all_runs) < runs)
        if sizes:
            found.append(f"{a.replace('_sort', '')}/{b.replace('_sort', '')} at {sizes}")
    print(f"  {kind.split('-')[0]:7}: " + (", ".join(found) if found else "none"))

def allocations(n):
    # One new[] per node of the recursion; pieces of up to 5 keys are leaves.
    if n <= 5:
        return 1, n
    left, right = allocations(n // 2), allocations(n - n // 2)
    return left[0] + right[0] + 1, left[1] + right[1] + n

print("4. merge sort's allocations per sort")
for n in [1000, 10000]:
    count, keys = allocations(n)
    print(f"  {n:6} keys: {count} new[] calls, {keys * 8 / 1024:.0f} KiB allocated and freed")
PY
