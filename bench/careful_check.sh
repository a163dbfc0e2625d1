#!/usr/bin/env bash
# The --careful goals, measured beside the control window's method on the same keys:
#  1. at 1,000 keys, each routine's time against the median of single sorts of fresh files
#     (--careful --iterations 1 --batches 101: 101 files, one sort each);
#  2. quick sort's growth exponent over the default sizes, in N runs of each method.
# Usage: bench/careful_check.sh BUILD_DIR [N] [SEED] [ROUNDS]
set -euo pipefail
# Every run on one processor (KESTROVA_BENCH_CPU, default 0): the processors of a virtual machine
# can differ in speed by a quarter, and a run that lands on the other one measures that instead.
pin=(taskset -c "${KESTROVA_BENCH_CPU:-0}")
build=${1:?usage: careful_check.sh BUILD_DIR [N] [SEED] [ROUNDS]}
runs=${2:-10}
seed=${3:-1}
rounds=${4:-9}
batch="$build/kestrova-batch"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The three measurements alternate over ROUNDS rounds and each reports its median round: a
# shared machine drifts over seconds, and one round of each, taken one after the other, would
# compare the drift as much as the methods.
one_size=(--lower 1000 --upper 1001 --points 1 --seed "$seed" --quiet)
for round in $(seq "$rounds"); do
    "${pin[@]}" "$batch" "${one_size[@]}" --careful --iterations 1 --batches 101 --csv "$out/fresh-$round.csv" 2>/dev/null
    "${pin[@]}" "$batch" "${one_size[@]}" --careful --csv "$out/careful-$round.csv" 2>/dev/null
    "${pin[@]}" "$batch" "${one_size[@]}" --csv "$out/window-$round.csv" 2>/dev/null
done
python3 - "$out" "$rounds" <<'PY'
import csv, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def times(name, routine):
    values = []
    for r in range(1, rounds + 1):
        with open(f"{out}/{name}-{r}.csv") as f:
            values.append(float(next(csv.DictReader(f))[routine]))
    return values
def deviation(name, routine):
    # The median of the rounds' own ratios: a round's three runs are a second apart.
    ratios = [m / f for m, f in zip(times(name, routine), times("fresh", routine))]
    return 100 * (statistics.median(ratios) - 1)
print(f"at 1000 keys, seconds per sort: medians of {rounds} rounds; in brackets the median of the"
      " rounds' deviations from the median of 101 fresh single sorts")
for r in ["insertion_sort", "binary_insertion_sort", "shell_sort", "merge_sort", "quick_sort"]:
    f = statistics.median(times("fresh", r))
    c = statistics.median(times("careful", r))
    w = statistics.median(times("window", r))
    print(f"  {r:22} fresh {f * 1e6:8.2f} us   careful {c * 1e6:8.2f} us ({deviation('careful', r):+5.1f} %)"
          f"   control window's way {w * 1e6:8.2f} us ({deviation('window', r):+5.1f} %)")
PY

echo "quick sort's exponent over the default sizes (n log n gives about 1.12):"
for method in careful window; do
    exponents=()
    for run in $(seq "$runs"); do
        flags=(--quiet --seed $((seed + run)))
        [ "$method" = careful ] && flags+=(--careful)
        "${pin[@]}" "$batch" "${flags[@]}" 2>"$out/summary" >/dev/null
        exponents+=("$(awk '$1 == "quickSort" { print $(NF - 2) }' "$out/summary")")
    done
    echo "  $method: ${exponents[*]}"
done
