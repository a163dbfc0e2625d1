#!/usr/bin/env bash
# Honest numbers on a busy machine (not part of the test run): BUSY careful default runs with a
# busy loop on the run's processor, then QUIET runs without, each run's growth verdicts, its
# disturbed share and every warning it gave, and a tally: on the busy runs no class above n^2 for
# insertion or Shell sort and none holding n^2 for merge or quick sort unless the line says the
# verdict came from CPU time; on the quiet runs insertion sort n^2, and no warning where the
# run's own evidence is clean.
# Usage: bench/busy_check.sh BUILD_DIR [BUSY] [QUIET]   (4 and 20)
set -euo pipefail
cpu=${KESTROVA_BENCH_CPU:-0}
pin=(taskset -c "$cpu")
build=${1:?usage: busy_check.sh BUILD_DIR [BUSY] [QUIET]}
busyRuns=${2:-4}
quietRuns=${3:-20}
out=$(mktemp -d)
busy=
trap '[ -n "$busy" ] && kill "$busy" 2>/dev/null; rm -rf "$out"' EXIT

run() {  # NAME SEED
    "${pin[@]}" "$build/kestrova-batch" --careful --quiet --seed "$2" --csv /dev/null \
        2>"$out/$1.txt" || true
}

"${pin[@]}" sh -c 'while :; do :; done' &
busy=$!
for r in $(seq "$busyRuns"); do run "busy-$r" "$r"; done
kill "$busy"
busy=
for r in $(seq "$quietRuns"); do run "quiet-$r" "$r"; done

python3 - "$out" "$busyRuns" "$quietRuns" <<'PY'
import re, sys
out, busy, quiet = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
quadratic = ("insertionSort", "binaryInsertionSort", "shellSort")

def verdicts(text):
    found = {}
    for line in text.splitlines():
        m = re.match(r"\s+(\w+)\s+(.+?)\s{2,}exponent", line) or re.match(r"\s+(\w+)\s+(.+)$", line)
        if m and m.group(1) in ("insertionSort", "binaryInsertionSort", "shellSort", "mergeSort",
                                "quickSort") and "exponent" in line:
            found[m.group(1)] = (m.group(2).strip(), "from CPU time" in line)
    return found

bad = 0
for r in range(1, busy + 1):
    text = open(f"{out}/busy-{r}.txt").read()
    v = verdicts(text)
    lost = [l for l in text.splitlines() if l.startswith("other work took")]
    print(f"busy {r}: " + "; ".join(f"{k} {c}{' (CPU)' if cpu else ''}" for k, (c, cpu) in v.items()))
    print(f"  {lost[0] if lost else 'no disturbance line'}")
    for name, (klass, cpu) in v.items():
        if name in ("insertionSort", "shellSort") and "above n^2" in klass and not cpu:
            bad += 1
        if name in ("mergeSort", "quickSort") and "n^2" in klass and not cpu:
            bad += 1
print(f"busy runs: {bad} verdicts against the goal")

insertion = warned = clean = 0
for r in range(1, quiet + 1):
    text = open(f"{out}/quiet-{r}.txt").read()
    v = verdicts(text)
    insertion += v.get("insertionSort", ("", False))[0] == "n^2"
    evidence = "no point is disturbed" in text and "two speed states" not in text
    warnings = [l for l in text.splitlines()
                if "warning" in l or "load average" in l or "frequency scaling" in l]
    clean += evidence
    warned += evidence and bool(warnings)
    print(f"quiet {r}: " + "; ".join(f"{k} {c}" for k, (c, _) in v.items())
          + (f"  [{len(warnings)} warnings]" if warnings else ""))
print(f"quiet runs: insertion sort n^2 in {insertion} of {quiet}; warnings in {warned} of the "
      f"{clean} runs whose own evidence is clean")
PY
