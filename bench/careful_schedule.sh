#!/usr/bin/env bash
# The goals of the shuffled careful schedule, measured on this machine:
#  1. the deviation that all five routines share at a size, and merge and quick sort's exponent
#     spread, over RUNS careful default runs;
#  2. the growth verdicts of those runs, and of GEO geometric runs of merge and quick sort over
#     1,000 to 1,000,000 keys;
#  3. each routine's careful time at 1,000 and 10,000 keys beside the median of 101 single sorts
#     of fresh keys (same allocator settings), alternating rounds;
#  4. a careful default run's wall time beside OLD's (a kestrova-batch of an earlier build, e.g.
#     the last one that measured size by size), alternating rounds.
# Usage: bench/careful_schedule.sh BUILD_DIR [RUNS] [GEO] [OLD_BATCH]
set -euo pipefail
# Every run on one processor (KESTROVA_BENCH_CPU, default 0): the processors of a virtual machine
# can differ in speed, and a run that lands on the other one measures that instead.
pin=(taskset -c "${KESTROVA_BENCH_CPU:-0}")
build=${1:?usage: careful_schedule.sh BUILD_DIR [RUNS] [GEO] [OLD_BATCH]}
runs=${2:-50}
geo=${3:-10}
old=${4:-}
batch="$build/kestrova-batch"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "careful default runs: $runs"
for run in $(seq "$runs"); do
    "${pin[@]}" "$batch" --careful --quiet --seed "$run" --json "$out/default-$run.json" 2>/dev/null
done
echo "geometric runs of merge and quick sort: $geo"
for run in $(seq "$geo"); do
    "${pin[@]}" "$batch" --careful --quiet --seed "$run" --routines mergeSort,quickSort \
        --spacing geometric --lower 1000 --upper 1000000 --points 13 \
        --json "$out/geometric-$run.json" 2>/dev/null
done
echo "careful against fresh single sorts, 5 alternating rounds"
for round in 1 2 3 4 5; do
    for size in 1000 10000; do
        one=(--lower "$size" --upper "$((size + 1))" --points 1 --seed "$round" --quiet)
        "${pin[@]}" "$batch" "${one[@]}" --careful --iterations 1 --batches 101 \
            --csv "$out/fresh-$size-$round.csv" 2>/dev/null
        "${pin[@]}" "$batch" "${one[@]}" --careful --csv "$out/careful-$size-$round.csv" 2>/dev/null
    done
done
if [ -n "$old" ]; then
    echo "wall time of a careful default run beside $old, 5 alternating rounds"
    for round in 1 2 3 4 5; do
        for who in new old; do
            program=$batch
            [ "$who" = old ] && program=$old
            start=$(date +%s.%N)
            "${pin[@]}" "$program" --careful --quiet --seed "$round" 2>/dev/null
            echo "$who $(echo "$(date +%s.%N) - $start" | bc)" >> "$out/walls"
        done
    done
fi

/usr/bin/python3 - "$out" "$runs" "$geo" <<'PY'
import collections, csv, json, math, os, statistics, sys
out, runs, geo = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
routines = ["insertionSort", "binaryInsertionSort", "shellSort", "mergeSort", "quickSort"]

def load(name):
    with open(os.path.join(out, name)) as f:
        return json.load(f)

def medians(run):
    times = collections.defaultdict(dict)
    for e in run["benchmarks"]:
        if e.get("aggregate_name") == "median":
            times[e["routine"]][e["size"]] = e["real_time"]
    return times

default = [load(f"default-{r}.json") for r in range(1, runs + 1)]
curves = [medians(run) for run in default]
sizes = sorted(curves[0]["quickSort"])
# Each run's deviation from the typical curve (the median over runs), per routine and size; the
# part all five share at a size, less the run's own offset, is what drift does to a curve.
typical = {r: {n: statistics.median(math.log(c[r][n]) for c in curves) for n in sizes} for r in routines}
shared = []
for c in curves:
    common = [statistics.mean(math.log(c[r][n]) - typical[r][n] for r in routines) for n in sizes]
    offset = statistics.mean(common)
    shared += [x - offset for x in common]
print(f"shared per-size deviation (log standard deviation) over {runs} runs: {statistics.pstdev(shared):.4f}")
for r in ["mergeSort", "quickSort"]:
    exps = [run["growth"][r]["time"]["exponent"] for run in default]
    m = statistics.median(exps)
    mad = statistics.median(abs(e - m) for e in exps)
    print(f"  {r:10} exponent median {m:.3f}, median absolute deviation {mad:.4f}, range {min(exps):.3f} to {max(exps):.3f}")
print("verdicts over the careful default runs:")
for r in routines:
    tally = collections.Counter(run["growth"][r]["time"]["verdict"] for run in default)
    print(f"  {r:20} " + ", ".join(f"{v}: {k}" for v, k in tally.most_common()))
print(f"verdicts over {geo} geometric runs (1,000 to 1,000,000 keys, 13 sizes):")
for r in ["mergeSort", "quickSort"]:
    runs_ = [load(f"geometric-{g}.json") for g in range(1, geo + 1)]
    tally = collections.Counter(run["growth"][r]["time"]["verdict"] for run in runs_)
    exps = [run["growth"][r]["time"]["exponent"] for run in runs_]
    print(f"  {r:10} " + ", ".join(f"{v}: {k}" for v, k in tally.most_common()) +
          f"  (exponents {min(exps):.3f} to {max(exps):.3f})")

columns = ["insertion_sort", "binary_insertion_sort", "shell_sort", "merge_sort", "quick_sort"]
print("careful time beside the median of 101 fresh single sorts (median of 5 rounds' ratios):")
for size in [1000, 10000]:
    def read(kind, rnd):
        with open(os.path.join(out, f"{kind}-{size}-{rnd}.csv")) as f:
            return next(csv.DictReader(f))
    line = []
    for col in columns:
        ratios = [float(read("careful", k)[col]) / float(read("fresh", k)[col]) for k in range(1, 6)]
        line.append(f"{col} {100 * (statistics.median(ratios) - 1):+.1f} %")
    print(f"  {size:6} keys: " + ", ".join(line))
walls = os.path.join(out, "walls")
if os.path.exists(walls):
    w = collections.defaultdict(list)
    for row in open(walls):
        who, t = row.split()
        w[who].append(float(t))
    ratios = [n / o for n, o in zip(w["new"], w["old"])]
    print(f"careful default run: {statistics.median(w['new']):.2f} s against {statistics.median(w['old']):.2f} s,"
          f" ratio {statistics.median(ratios):.2f} (median of the rounds' ratios)")
PY
