#!/usr/bin/env bash
# Google Benchmark's own compare.py (Debian's libbenchmark-tools) reads kestrova-batch's JSON as
# its own: two careful runs compared run against run, and two routines of one run.
# Usage: test_compare.sh KESTROVA_BATCH
set -euo pipefail
batch=$1
compare=/usr/share/benchmark/compare.py
# Debian's python has scipy and numpy; another one on the PATH may not.
python=/usr/bin/python3
[ -f "$compare" ] || { echo "compare.py is missing: install libbenchmark-tools"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

run=(--careful --lower 1000 --upper 4000 --points 4 --iterations 2 --quiet)
"$batch" "${run[@]}" --seed 1 --json a.json --json-aggregates a-medians.json 2>/dev/null
"$batch" "${run[@]}" --seed 2 --json b.json --json-aggregates b-medians.json 2>/dev/null

"$python" "$compare" --no-color benchmarks a.json b.json > between-runs.txt 2>&1 ||
    { cat between-runs.txt; fail "compare.py benchmarks failed"; }
# Every point gets a U test over its 9 batches, with no warning about too few repetitions.
pvalues=$(grep -c '_pvalue .*U Test, Repetitions: 9 vs 9' between-runs.txt || true)
[ "$pvalues" -eq 20 ] || { cat between-runs.txt; fail "expected 20 p-values, found $pvalues"; }
grep -q 'repetitions recommended' between-runs.txt && fail "compare.py asks for more repetitions"
# Times in nanoseconds: a median of thousands, never the 0 that seconds rounded to.
grep -E '^quickSort/1000_median ' between-runs.txt | awk '{ if ($4 + 0 < 1000) exit 1 }' ||
    { grep median between-runs.txt; fail "quick sort's median time reads as less than 1 us"; }

"$python" "$compare" --no-color filters a.json mergeSort quickSort > between-routines.txt 2>&1 ||
    { cat between-routines.txt; fail "compare.py filters failed"; }
grep -q '^\[mergeSort vs. quickSort\]/4000_pvalue' between-routines.txt ||
    { cat between-routines.txt; fail "no comparison of merge and quick sort at 4000 keys"; }
# The aggregates-only files: one line per routine and size, each the median the full file has.
"$python" "$compare" --no-color benchmarks a-medians.json b-medians.json > medians.txt 2>&1 ||
    { cat medians.txt; fail "compare.py benchmarks failed on the aggregates-only files"; }
lines=$(grep -c '^[A-Za-z]*/[0-9]*_median ' medians.txt || true)
[ "$lines" -eq 20 ] || { cat medians.txt; fail "expected 20 medians, found $lines"; }
old=$(grep -E '^quickSort/1000_median ' between-runs.txt | awk '{ print $4 }')
grep -E '^quickSort/1000_median ' medians.txt | awk -v old="$old" '{ if ($4 != old) exit 1 }' ||
    { grep quickSort/1000 medians.txt between-runs.txt; fail "the medians differ from the full file's"; }
echo "compare.py reads kestrova-batch's JSON both ways, and its aggregates-only JSON"
