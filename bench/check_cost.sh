#!/usr/bin/env bash
# What checking every sorted copy costs: a careful default run's wall time, and its recorded
# times (the timed intervals, which the check must leave alone), beside OTHER_BATCH, a
# kestrova-batch built without the check (e.g. from the commit before it), in alternating rounds.
# Usage: bench/check_cost.sh BUILD_DIR OTHER_BATCH [ROUNDS]
set -euo pipefail
pin=(taskset -c "${KESTROVA_BENCH_CPU:-0}")
build=${1:?usage: check_cost.sh BUILD_DIR OTHER_BATCH [ROUNDS]}
other=${2:?usage: check_cost.sh BUILD_DIR OTHER_BATCH [ROUNDS]}
rounds=${3:-7}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for round in $(seq "$rounds"); do
    for who in checked unchecked; do
        program="$build/kestrova-batch"
        [ "$who" = unchecked ] && program=$other
        start=$(date +%s.%N)
        "${pin[@]}" "$program" --careful --quiet --seed "$round" --csv "$out/$who-$round.csv" 2>/dev/null
        echo "$who $round $(echo "$(date +%s.%N) - $start" | bc)" >> "$out/walls"
    done
done
/usr/bin/python3 - "$out" "$rounds" <<'PY'
import csv, os, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
walls = {}
for row in open(os.path.join(out, "walls")):
    who, rnd, t = row.split()
    walls[(who, int(rnd))] = float(t)
ratios = [walls[("checked", r)] / walls[("unchecked", r)] for r in range(1, rounds + 1)]
print(f"careful default run, wall time: checked {statistics.median(w for (k, _), w in walls.items() if k == 'checked'):.2f} s,"
      f" unchecked {statistics.median(w for (k, _), w in walls.items() if k == 'unchecked'):.2f} s,"
      f" median ratio {statistics.median(ratios):.3f} over {rounds} rounds")
cols = ["insertion_sort", "binary_insertion_sort", "shell_sort", "merge_sort", "quick_sort"]
point = []
for r in range(1, rounds + 1):
    rows = {w: list(csv.DictReader(open(os.path.join(out, f"{w}-{r}.csv")))) for w in ["checked", "unchecked"]}
    for a, b in zip(rows["checked"], rows["unchecked"]):
        point += [float(a[c]) / float(b[c]) for c in cols]
print(f"recorded times (timed intervals), checked over unchecked: median ratio {statistics.median(point):.3f},"
      f" quartiles {statistics.quantiles(point, n=4)[0]:.3f} to {statistics.quantiles(point, n=4)[2]:.3f}")
PY
