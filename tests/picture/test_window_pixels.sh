#!/usr/bin/env bash
# kestrova-batch's PNG of a record equals the graph window's pixels of the same record, on both
# scales and at sizes above the least one. (Where a curve runs out through the frame's bottom edge,
# on the log scale of a tall window, the two framebuffers can disagree on a pixel or two of that
# wide line; this record's curves stay inside the frames compared here.)
# Usage: test_window_pixels.sh KESTROVA_BATCH SHOW_RECORD
BATCH=${1:?usage: test_window_pixels.sh KESTROVA_BATCH SHOW_RECORD}
SHOW=${2:?}
source "$(dirname "$0")/../e2e/lib.sh" "$SHOW"

start_xvfb
# A run that kestrova-batch saved (defaults, --seed 20261212, --iterations 2): a fixed record, so
# that every run of this test compares the same picture. Its curves stay inside the frame.
cp "$(dirname "$0")/record.json" "$E2E_OUT/run.json"

# same_pixels SIZE SCALE: the window's screenshot against the batch's PNG, pixel for pixel.
same_pixels() {
    local size=$1 scale=$2 flags=() name="${1}_$2"
    [ "$scale" = linear ] && flags=(--linear)
    "$BATCH" --replot "$E2E_OUT/run.json" --png "$E2E_OUT/batch_$name.png" --size "$size" \
        "${flags[@]}" || fail "replot at $size $scale failed"
    "$SHOW" "$E2E_OUT/run.json" "${size%x*}" "${size#*x}" "$scale" 2>"$E2E_OUT/show.stderr" &
    APP_PID=$!
    local window
    window=$(wait_window '^Sort Times')
    # The first frame reaches the server some time after the window maps: take the picture once
    # two screenshots in a row agree.
    screenshot "$window" "window_$name"
    for _ in $(seq 50); do
        sleep 0.1
        screenshot "$window" "window_${name}_again"
        cmp -s "$E2E_OUT/window_$name.png" "$E2E_OUT/window_${name}_again.png" && break
        mv "$E2E_OUT/window_${name}_again.png" "$E2E_OUT/window_$name.png"
    done
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    local differing
    differing=$(compare -metric AE "$E2E_OUT/window_$name.png" "$E2E_OUT/batch_$name.png" \
        "$E2E_OUT/diff_$name.png" 2>&1) || true
    [ "$differing" = 0 ] || fail "$differing pixels differ at $size $scale (see $E2E_OUT/diff_$name.png)"
}

same_pixels 600x300 log
same_pixels 600x300 linear
same_pixels 700x350 log
same_pixels 900x500 linear
echo "PASS"
