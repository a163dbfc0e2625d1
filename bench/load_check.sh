#!/usr/bin/env bash
# Right under load (not part of the test run): what careful runs conclude while other programs
# want the processor, against what they conclude on a quiet machine.
#  growth   5 careful default runs in each of: quiet; pinned to one processor beside 1, 2 and 3
#           CPU-bound programs there; beside 3 programs there that wake every few milliseconds
#           (as a build's compilers do); unpinned beside 2 CPU-bound programs on every processor.
#           Per load: growth verdicts whose class no quiet run gave and whose line does not say
#           it came from on-processor time (wrong, stated plainly: must be 0); built-in routines
#           said to wait (must be 0); the `sleeps` plug-in said to wait (must be every run).
#  compare  beside 2 CPU-bound programs on the run's processor, --compare --fail-if-slower 2 of
#           a quick sort 8 % slower (quickPlus8) against its base (quickA), 5 pairs, and of two
#           identical ones, 10 pairs: status 3 in how many; then the same within one run
#           (--relative-to).
#  leftover quick sort at 20,000 to 100,000 keys beside a plug-in that leaves a thread spinning,
#           pinned and unpinned, 3 runs each: quick sort's median time over a run without it
#           (beside the same ratio between two runs without it, the machine's own drift), and
#           how many of its points are flagged.
# Usage: bench/load_check.sh BUILD_DIR [PART...]   (parts: growth compare leftover)
set -euo pipefail
cpu=${KESTROVA_BENCH_CPU:-0}
build=${1:?usage: load_check.sh BUILD_DIR [PART...]}
shift
parts=${*:-growth compare leftover}
batch="$build/kestrova-batch"
twins="$build/bench/compare"
plugins="$build/tests/plugin/plugins"
out=$(mktemp -d)
load=()
stop_load() {
    for p in "${load[@]}"; do kill "$p" 2>/dev/null || true; done
    load=()
}
trap 'stop_load; rm -rf "$out"' EXIT

# start_load KIND COUNT [CPU]: COUNT programs on processor CPU (every processor without one):
# busy ones spin; wakers sleep 2 ms, then work about 1 ms, again and again.
start_load() {
    local kind=$1 count=$2 where=${3:-}
    for _ in $(seq "$count"); do
        local body='while :; do :; done'
        [ "$kind" = wakers ] &&
            body='while :; do sleep 0.002; i=0; while [ $i -lt 300 ]; do i=$((i+1)); done; done'
        if [ -n "$where" ]; then
            taskset -c "$where" sh -c "$body" &
        else
            sh -c "$body" &
        fi
        load+=($!)
    done
}

# load_named NAME: the load a scenario names, started.
load_named() {
    case $1 in
    quiet) ;;
    busy1) start_load busy 1 "$cpu" ;;
    busy2) start_load busy 2 "$cpu" ;;
    busy3) start_load busy 3 "$cpu" ;;
    wakers3) start_load wakers 3 "$cpu" ;;
    spread) for c in $(seq 0 $(($(nproc) - 1))); do start_load busy 2 "$c"; done ;;
    esac
}

# pinned NAME: the command prefix of a scenario's runs (unpinned for spread).
pinned() { [ "$1" = spread ] && echo "" || echo "taskset -c $cpu"; }

growth() {
    for scenario in quiet busy1 busy2 busy3 wakers3 spread; do
        load_named "$scenario"
        local pin
        pin=$(pinned "$scenario")
        local started=$SECONDS
        for run in 1 2 3 4 5; do
            $pin "$batch" --careful --quiet --seed "$run" --csv /dev/null \
                2>"$out/growth-$scenario-$run.txt" || true
        done
        $pin "$batch" --careful --quiet --seed 9 --lower 10 --upper 30 --points 3 \
            --routine "$plugins/libhostile_sleeps.so" --routines sleepsSort,quickSort \
            --csv /dev/null 2>"$out/sleeps-$scenario.txt" || true
        stop_load
        echo "$scenario: 5 runs in $((SECONDS - started)) s"
    done
    python3 - "$out" <<'PY'
import glob, os, re, sys
out = sys.argv[1]
names = ("insertionSort", "binaryInsertionSort", "shellSort", "mergeSort", "quickSort")

def lines(path):
    return open(path).read().splitlines()

def verdicts(path):
    found = []
    for line in lines(path):
        m = re.match(r"\s+(\w+)\s+(.+?)\s{2,}exponent ([0-9.]+)", line)
        if m and m.group(1) in names:
            found.append((m.group(1), m.group(2).strip(), float(m.group(3)),
                          "from on-processor time" in line))
    return found

quiet = {}
for path in glob.glob(os.path.join(out, "growth-quiet-*.txt")):
    for name, verdict, _, _ in verdicts(path):
        quiet.setdefault(name, set()).add(verdict)
print("quiet classes:", {n: sorted(v) for n, v in sorted(quiet.items())})
for scenario in ("quiet", "busy1", "busy2", "busy3", "wakers3", "spread"):
    wrong = marked = total = waited = disturbed = 0
    exponents = {}
    for path in sorted(glob.glob(os.path.join(out, f"growth-{scenario}-*.txt"))):
        for name, verdict, exponent, onProcessor in verdicts(path):
            total += 1
            marked += onProcessor
            exponents.setdefault(name, []).append(exponent)
            if verdict not in quiet.get(name, set()) and not onProcessor:
                wrong += 1
                print(f"  {scenario}: {os.path.basename(path)}: {name} {verdict} (unmarked)")
        for line in lines(path):
            waited += any(line.startswith(n + " waited") for n in names)
            m = re.search(r"(\d+) of (\d+) points are disturbed", line)
            if m:
                disturbed += int(m.group(1))
    sleeps = open(os.path.join(out, f"sleeps-{scenario}.txt")).read()
    said = "sleepsSort waited" in sleeps and "quickSort waited" not in sleeps
    spans = ", ".join(f"{n[:5]} {min(e):.2f}-{max(e):.2f}" for n, e in sorted(exponents.items()))
    print(f"{scenario:8} verdicts {total}: {wrong} name a class no quiet run gave unmarked, "
          f"{marked} from on-processor time; built-ins said to wait: {waited}; "
          f"disturbed points {disturbed}; sleeps said to wait: {said}; exponents {spans}")
PY
}

# gate_runs KIND LABEL: 5 or 10 pairs beside 2 busy programs; prints how many ended with 3.
compare() {
    start_load busy 2 "$cpu"
    local pin="taskset -c $cpu"
    local slower=0 same=0
    for pair in 1 2 3 4 5 6 7 8 9 10; do
        for who in base same slow; do
            [ "$who" = slow ] && [ "$pair" -gt 5 ] && continue
            local lib=libtwin_quickA.so
            [ "$who" = same ] && lib=libtwin_quickB.so
            [ "$who" = slow ] && lib=libtwin_quickPlus8.so
            $pin "$batch" --careful --quiet --seed "$pair" --routine "$twins/$lib=quick" \
                --routines quick,mergeSort --json "$out/cmp-$who-$pair.json" 2>/dev/null
        done
        local status=0
        "$batch" --compare "$out/cmp-base-$pair.json" "$out/cmp-same-$pair.json" \
            --fail-if-slower 2 >/dev/null 2>&1 || status=$?
        [ "$status" = 3 ] && same=$((same + 1))
        if [ "$pair" -le 5 ]; then
            status=0
            "$batch" --compare "$out/cmp-base-$pair.json" "$out/cmp-slow-$pair.json" \
                --fail-if-slower 2 >/dev/null 2>"$out/cmp-lines-$pair.txt" || status=$?
            [ "$status" = 3 ] && slower=$((slower + 1))
            grep -E "^  quick " "$out/cmp-lines-$pair.txt" | sed "s/^/  pair $pair:/" || true
        fi
    done
    echo "--compare beside 2 busy programs: 8 % slower tripped 3 in $slower of 5 pairs;" \
        "identical tripped 3 in $same of 10 pairs"
    slower=0
    same=0
    for run in 1 2 3 4 5 6 7 8 9 10; do
        local status=0
        $pin "$batch" --careful --quiet --seed "$run" --routine "$twins/libtwin_quickA.so" \
            --routine "$twins/libtwin_quickB.so" --routines quickA,quickB --relative-to quickA \
            --fail-if-slower 2 --csv /dev/null >/dev/null 2>&1 || status=$?
        [ "$status" = 3 ] && same=$((same + 1))
        if [ "$run" -le 5 ]; then
            status=0
            $pin "$batch" --careful --quiet --seed "$run" --routine "$twins/libtwin_quickA.so" \
                --routine "$twins/libtwin_quickPlus8.so" --routines quickA,quickPlus8 \
                --relative-to quickA --fail-if-slower 2 --csv /dev/null >/dev/null 2>&1 ||
                status=$?
            [ "$status" = 3 ] && slower=$((slower + 1))
        fi
    done
    stop_load
    echo "--relative-to beside 2 busy programs: 8 % slower tripped 3 in $slower of 5 runs;" \
        "identical tripped 3 in $same of 10 runs"
}

leftover() {
    for where in pinned unpinned; do
        local pin=""
        [ "$where" = pinned ] && pin="taskset -c $cpu"
        local sizes=(--lower 20000 --upper 100000 --points 5)
        for run in 1 2 3; do
            for alone in alone again; do
                $pin "$batch" --careful --quiet --seed "$run" "${sizes[@]}" --routines quickSort \
                    --json "$out/$alone-$where-$run.json" 2>/dev/null
            done
            $pin "$batch" --careful --quiet --seed "$run" "${sizes[@]}" \
                --routine "$plugins/libhostile_leftover.so=leftover" \
                --routines leftover,quickSort --json "$out/beside-$where-$run.json" 2>/dev/null
        done
    done
    python3 - "$out" <<'PY'
import glob, json, os, statistics, sys
out = sys.argv[1]
def quick(path):
    run = json.load(open(path))
    medians = {e["size"]: e["real_time"] for e in run["benchmarks"]
               if e["routine"] == "quickSort" and e.get("aggregate_name") == "median"}
    flagged = sum(p["disturbed"] for p in run["points"] if p["routine"] == "quickSort")
    return medians, flagged, len([p for p in run["points"] if p["routine"] == "quickSort"])
for where in ("pinned", "unpinned"):
    ratios, drift, flagged, points = [], [], 0, 0
    for run in (1, 2, 3):
        alone, _, _ = quick(os.path.join(out, f"alone-{where}-{run}.json"))
        again, _, _ = quick(os.path.join(out, f"again-{where}-{run}.json"))
        beside, f, n = quick(os.path.join(out, f"beside-{where}-{run}.json"))
        ratios += [beside[s] / alone[s] for s in alone]
        drift += [again[s] / alone[s] for s in alone]
        flagged += f
        points += n
    print(f"leftover thread, {where}: quick sort's median beside it over alone "
          f"{min(ratios):.3f}-{max(ratios):.3f} (median {statistics.median(ratios):.3f}; "
          f"alone again over alone {min(drift):.3f}-{max(drift):.3f}); "
          f"{flagged} of {points} of its points flagged disturbed")
PY
}

for part in $parts; do
    "$part"
done
