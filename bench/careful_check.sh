#!/usr/bin/env bash
# The --careful goals, measured beside the control window's method on the same keys:
#  1. at 1,000 keys, each routine's time against the median of single sorts of fresh files
#     (--careful --iterations 1 --batches 101: 101 files, one sort each);
#  2. quick sort's growth exponent over the default sizes, in N runs of each method.
# Usage: bench/careful_check.sh BUILD_DIR [N] [SEED]
set -euo pipefail
build=${1:?usage: careful_check.sh BUILD_DIR [N] [SEED]}
runs=${2:-10}
seed=${3:-1}
batch="$build/kestrova-batch"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

one_size=(--lower 1000 --upper 1001 --points 1 --seed "$seed" --quiet)
"$batch" "${one_size[@]}" --careful --iterations 1 --batches 101 --csv "$out/fresh.csv" 2>/dev/null
"$batch" "${one_size[@]}" --careful --csv "$out/careful.csv" 2>/dev/null
"$batch" "${one_size[@]}" --csv "$out/window.csv" 2>/dev/null
python3 - "$out" <<'PY'
import csv, sys
def row(name):
    with open(f"{sys.argv[1]}/{name}.csv") as f:
        return next(csv.DictReader(f))
fresh, careful, window = row("fresh"), row("careful"), row("window")
print("at 1000 keys, seconds per sort (deviation from the median of 101 fresh single sorts):")
for r in ["insertion_sort", "binary_insertion_sort", "shell_sort", "merge_sort", "quick_sort"]:
    f, c, w = float(fresh[r]), float(careful[r]), float(window[r])
    print(f"  {r:22} fresh {f * 1e6:8.2f} us   careful {c * 1e6:8.2f} us ({100 * (c / f - 1):+5.1f} %)"
          f"   control window's way {w * 1e6:8.2f} us ({100 * (w / f - 1):+5.1f} %)")
PY

echo "quick sort's exponent over the default sizes (n log n gives about 1.12):"
for method in careful window; do
    exponents=()
    for run in $(seq "$runs"); do
        flags=(--quiet --seed $((seed + run)))
        [ "$method" = careful ] && flags+=(--careful)
        "$batch" "${flags[@]}" 2>"$out/summary" >/dev/null
        exponents+=("$(awk '$1 == "quickSort" { print $(NF - 2) }' "$out/summary")")
    done
    echo "  $method: ${exponents[*]}"
done
