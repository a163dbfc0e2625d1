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

# corner NAME: the colour "r,g,b" of the top-left pixel of $E2E_OUT/NAME.png.
corner() {
    convert "$E2E_OUT/$1.png" -crop 1x1+0+0 +repage \
        -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info:
}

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
    # The first frame reaches the server some time after the window maps, and until then the
    # window is black: take the picture once the plot's background shows in its top-left corner
    # and two screenshots in a row agree.
    local previous=
    for _ in $(seq 100); do
        screenshot "$window" "window_$name"
        if [ "$(corner "window_$name")" = "252,252,255" ] &&
            [ -n "$previous" ] && cmp -s "$E2E_OUT/window_$name.png" "$previous"; then
            break
        fi
        previous="$E2E_OUT/window_${name}_previous.png"
        cp "$E2E_OUT/window_$name.png" "$previous"
        sleep 0.1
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
