#!/usr/bin/env bash
# Share of a kestrova-batch run's wall time spent outside the timed intervals: making and freeing
# copies, the key file, console lines, start-up and output. Runs the default experiment N times.
# Usage: bench/batch_overhead.sh BUILD_DIR [N] [extra kestrova-batch options...]
set -euo pipefail
# Every run on one processor (KESTROVA_BENCH_CPU, default 0): the processors of a virtual machine
# can differ in speed by a quarter, and a run that lands on the other one measures that instead.
pin=(taskset -c "${KESTROVA_BENCH_CPU:-0}")
build=${1:?usage: batch_overhead.sh BUILD_DIR [N] [options...]}
runs=${2:-5}
shift $(($# >= 2 ? 2 : 1))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for run in $(seq "$runs"); do
    start=$(date +%s.%N)
    "${pin[@]}" "$build/kestrova-batch" --quiet --json "$out/run.json" "$@" 2>/dev/null
    stop=$(date +%s.%N)
    python3 - "$out/run.json" "$start" "$stop" "$run" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))
wall = float(sys.argv[3]) - float(sys.argv[2])
# Each iteration entry is one batch: real_time per sort times the sorts of the batch.
timed = sum(b["real_time"] * b["iterations"] for b in run["benchmarks"]
            if b["run_type"] == "iteration")
print(f"run {sys.argv[4]}: wall {wall * 1000:.1f} ms, timed {timed * 1000:.1f} ms, "
      f"outside {100 * (wall - timed) / wall:.1f} %")
PY
done
