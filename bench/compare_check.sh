#!/usr/bin/env bash
# The comparisons' goals, measured on this machine (not part of the test run):
#  aa      the same quick sort loaded twice under two names (quickA, quickB) in N careful default
#          runs: the share of (size, run) pairs the test calls different;
#  busy    the same, N/2 runs, with a busy loop on the run's processor;
#  gate    N + 1 careful default runs of the five, each compared with the next (--compare
#          --fail-if-slower 5): how many of the N pairs trip the gate;
#  power   quickPlus5 and quickPlus10 (5 and 10 % more time) beside quickA, careful, 10^4 to 10^6
#          keys in 13 geometric sizes, 3 runs each of KESTROVA_POWER_BATCHES batches (21: here a
#          batch's time varies by 2 to 7 %, and the default 9 batches tell 5 % apart at a third of
#          the sizes): the share of sizes called slower, and the estimated ratio beside
#          extra_calibrate's, which times the two without kestrova-batch;
#  compare --compare of two of those runs with a figure and a report: its wall time;
#  parity  the program's own quick sort as a plug-in beside the built-in one, N/2 careful default
#          runs: the plug-in's time over the built-in's, all sizes and runs.
# Usage: bench/compare_check.sh BUILD_DIR [N] [PART...]   (N: 20; parts: all)
set -euo pipefail
cpu=${KESTROVA_BENCH_CPU:-0}
pin=(taskset -c "$cpu")
build=${1:?usage: compare_check.sh BUILD_DIR [N] [PART...]}
runs=${2:-20}
shift $(($# >= 2 ? 2 : 1))
parts=${*:-aa busy gate power compare parity}
batch="$build/kestrova-batch"
twins="$build/bench/compare"
out=$(mktemp -d)
busy=
trap '[ -n "$busy" ] && kill "$busy" 2>/dev/null; rm -rf "$out"' EXIT

# "faster" verdicts among quickA against quickB over the (size, run) pairs of the runs' files.
called_different() {
    python3 - "$@" <<'PY'
import json, sys
called = pairs = 0
for path in sys.argv[1:]:
    for pair in json.load(open(path))["pairs"]:
        for size in pair["sizes"]:
            pairs += 1
            called += size["verdict"] in ("first faster", "second faster")
print(f"called different at {called} of {pairs} (size, run) pairs ({100 * called / pairs:.1f} %)")
PY
}

twin_runs() {  # PREFIX COUNT
    for run in $(seq "$2"); do
        "${pin[@]}" "$batch" --careful --quiet --seed "$run" --routine "$twins/libtwin_quickA.so" \
            --routine "$twins/libtwin_quickB.so" --routines quickA,quickB \
            --json "$out/$1-$run.json" 2>/dev/null
    done
}

for part in $parts; do
    case $part in
    aa)
        twin_runs aa "$runs"
        echo "A/A in one run, $runs careful default runs: $(called_different "$out"/aa-*.json)"
        ;;
    busy)
        "${pin[@]}" sh -c 'while :; do :; done' &
        busy=$!
        twin_runs busy $((runs / 2))
        kill "$busy"
        busy=
        echo "A/A beside a busy loop, $((runs / 2)) runs: $(called_different "$out"/busy-*.json)"
        ;;
    gate)
        for run in $(seq $((runs + 1))); do
            "${pin[@]}" "$batch" --careful --quiet --seed "$run" --json "$out/gate-$run.json" \
                2>/dev/null
        done
        tripped=0
        for run in $(seq "$runs"); do
            status=0
            "$batch" --compare "$out/gate-$run.json" "$out/gate-$((run + 1)).json" \
                --fail-if-slower 5 >/dev/null 2>"$out/gate-lines.txt" || status=$?
            if [ "$status" = 3 ]; then
                tripped=$((tripped + 1))
                # What tripped it, for a person to judge: the lines that name each change.
                sed -n "s/^  slower in/  pair $run: slower in/p" "$out/gate-lines.txt"
            fi
        done
        echo "A/A across runs: a 5 % gate tripped in $tripped of $runs pairs of careful runs"
        ;;
    power)
        sizes=(--spacing geometric --lower 10000 --upper 1000000 --points 13
            --batches "${KESTROVA_POWER_BATCHES:-21}")
        for extra in 5 10; do
            for run in 1 2 3; do
                "${pin[@]}" "$batch" --careful --quiet --seed "$run" "${sizes[@]}" \
                    --routine "$twins/libtwin_quickA.so" \
                    --routine "$twins/libtwin_quickPlus$extra.so" \
                    --routines "quickA,quickPlus$extra" --relative-to quickA \
                    --json "$out/power$extra-$run.json" 2>/dev/null
            done
            python3 - "$extra" "$out"/power"$extra"-*.json <<'PY'
import json, statistics, sys
extra = sys.argv[1]
slower = sizes = 0
ratios = []
for path in sys.argv[2:]:
    for size in json.load(open(path))["relative_to"]["routines"]["quickPlus" + extra]:
        sizes += 1
        slower += size["verdict"] == "first faster"
        ratios.append(size["ratio"])
print(f"power, {extra} % more time: called slower at {slower} of {sizes} sizes "
      f"({100 * slower / sizes:.0f} %); estimated ratio median {statistics.median(ratios):.4f}, "
      f"{min(ratios):.4f} to {max(ratios):.4f}")
PY
            echo -n "  extra_calibrate, quickPlus$extra over quickA at 10^4, 10^5, 10^6:"
            "${pin[@]}" "$build/bench/extra_calibrate" "$twins/libtwin_quickA.so" \
                "$twins/libtwin_quickPlus$extra.so" 10000 100000 1000000 | awk '{printf " %s", $2}'
            echo
        done
        ;;
    compare)
        [ -f "$out/power5-1.json" ] || { echo "compare needs the power runs"; continue; }
        python3 - "$batch" "$out" <<'PY'
import os, statistics, subprocess, sys, time
batch, out = sys.argv[1], sys.argv[2]
command = [batch, "--compare", f"{out}/power5-1.json", f"{out}/power5-2.json", "--figure",
           f"{out}/c.svg", "--report", f"{out}/c.html", "--csv", f"{out}/c.csv"]
walls = []
for _ in range(21):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    walls.append(time.perf_counter() - start)
print(f"--compare of two 13-size careful runs with a figure, a report and a CSV: median "
      f"{1000 * statistics.median(walls):.0f} ms ({1000 * min(walls):.0f} to "
      f"{1000 * max(walls):.0f}) over 21 runs")
PY
        ;;
    parity)
        for run in $(seq $((runs / 2))); do
            "${pin[@]}" "$batch" --careful --quiet --seed "$run" \
                --routine "$build/examples/quick-sort/libquick_sort_plugin.so" \
                --routines quickSort,quickSortPlugin --relative-to quickSort \
                --json "$out/parity-$run.json" 2>/dev/null
        done
        python3 - "$out"/parity-*.json <<'PY'
import json, statistics, sys
ratios = [size["ratio"] for path in sys.argv[1:]
          for size in json.load(open(path))["relative_to"]["routines"]["quickSortPlugin"]]
print(f"plug-in parity: quickSortPlugin / quickSort over {len(ratios)} (size, run) pairs: median "
      f"{statistics.median(ratios):.4f}, {min(ratios):.4f} to {max(ratios):.4f}")
PY
        ;;
    *)
        echo "unknown part: $part" >&2
        exit 2
        ;;
    esac
done
