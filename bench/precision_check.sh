#!/usr/bin/env bash
# --precision measured where the answer is known (not part of the test run): quick sort as a
# plug-in beside a copy doing 3 % more work (quickPlus3) and beside an identical copy (quickB),
# in RUNS careful runs each (default 3), over 7 geometric sizes from 10^4 to 10^5 keys (KESTROVA_PRECISION_POINTS):
#  - with --precision PCT (default 2) and at most KESTROVA_PRECISION_BUDGET seconds (300): the
#    share of sizes called slower, the rounds it took, the widest resolution reached and why the
#    rounds stopped, and the wall time of the run;
#  - the same with the default 9 rounds, for the time and the power beside it.
# Stopping on the intervals' width, not on what they say, should leave twins called different at
# no more than the test's 5 %, however long the rounds go on.
# Usage: bench/precision_check.sh BUILD_DIR [RUNS] [PCT]
set -euo pipefail
cpu=${KESTROVA_BENCH_CPU:-1}
pin=(taskset -c "$cpu")
build=${1:?usage: precision_check.sh BUILD_DIR [RUNS] [PCT]}
runs=${2:-3}
pct=${3:-2}
# A busy machine may keep the intervals wide for long: the runs say so ("time budget") then.
budget=${KESTROVA_PRECISION_BUDGET:-300}
batch="$build/kestrova-batch"
twins="$build/bench/compare"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sizes=(--spacing geometric --lower 10000 --upper 100000 --points "${KESTROVA_PRECISION_POINTS:-7}")

one() {  # NAME TWIN SEED [OPTIONS...]: one careful run of quickA and TWIN; its wall time
    local name=$1 twin=$2 seed=$3
    shift 3
    local start end
    start=$(date +%s.%N)
    "${pin[@]}" "$batch" --careful --quiet --seed "$seed" "${sizes[@]}" \
        --routine "$twins/libtwin_quickA.so" --routine "$twins/libtwin_$twin.so" \
        --routines "quickA,$twin" --relative-to quickA "$@" \
        --json "$out/$name-$seed.json" 2>/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc >"$out/$name-$seed.seconds"
}

tally() {  # NAME TWIN
    /usr/bin/python3 - "$1" "$2" "$out" <<'PY'
import glob, json, sys
name, twin, out = sys.argv[1:]
slower = faster = sizes = 0
rounds, seconds, reached = [], [], []
for path in sorted(glob.glob(f"{out}/{name}-*.json")):
    run = json.load(open(path))
    for size in run["relative_to"]["routines"][twin]:
        sizes += 1
        slower += size["verdict"] == "first faster"
        faster += size["verdict"] == "second faster"
    rounds.append(run["context"]["batches_complete"])
    goal = run["context"].get("goal")
    if goal:
        reached.append(f'{goal["reached_percent"]:.2f} % ({goal["stopped"]})')
    seconds.append(float(open(path[:-5] + ".seconds").read()))
print(f"{name}: {twin} called slower at {slower} of {sizes} sizes ({100 * slower / sizes:.0f} %), "
      f"faster at {faster}; "
      f"rounds {rounds}; run time {', '.join(f'{s:.0f} s' for s in seconds)}"
      + (f"; widest resolution {', '.join(reached)}" if reached else ""))
PY
}

for seed in $(seq "$runs"); do
    one precision-plus3 quickPlus3 "$seed" --precision "$pct" --time-budget "$budget"
    one precision-twins quickB "$seed" --precision "$pct" --time-budget "$budget"
    one default-plus3 quickPlus3 "$seed"
    one default-twins quickB "$seed"
done
tally precision-plus3 quickPlus3
tally precision-twins quickB
tally default-plus3 quickPlus3
tally default-twins quickB
