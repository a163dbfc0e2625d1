#!/usr/bin/env bash
# The control window opens runs that kestrova-batch saved, named on its command line: each joins
# the list with the line a run of its inputs would have, "View Graph" draws it as the batch drew
# it, and a file that is no saved run gets one console line while the others still open.
source "$(dirname "$0")/lib.sh"
BATCH="$(dirname "$KESTROVA")/kestrova-batch"

start_xvfb
cd "$E2E_OUT"
"$BATCH" --lower 0 --upper 3000 --points 4 --iterations 1 --seed 5 --quiet \
    --json random.json --png random.png || fail "kestrova-batch could not save a run"
"$BATCH" --order reversed --lower 10 --upper 20 --points 2 --seed 6 --quiet \
    --json reversed.json ||
    fail "kestrova-batch could not save a second run"
"$BATCH" --routines quickSort --lower 10 --upper 20 --points 2 --seed 7 --quiet \
    --json quick.json ||
    fail "kestrova-batch could not save a run of one routine"
echo "not a run" > notes.txt
mkdir -p folder.json

"$KESTROVA" reversed.json notes.txt folder.json quick.json random.json >stdout 2>stderr &
APP_PID=$!
control=$(wait_window '^Kestrova$')
expected="Cannot open notes.txt: it is not a run that kestrova-batch saved (it is not JSON).
Cannot open folder.json: it is a directory.
Cannot open quick.json: the graph window plots the five routines, and this run timed quickSort."
wait_stdout '^Cannot open quick.json' 1
[ "$(cat stdout)" = "$expected" ] || fail "console:
$(cat stdout)"

# Two lines, the last opened selected; the browser's lines are 17 pixels high from row 277.
# Both are listed before the window is first drawn.
second_selected() {
    screenshot "$control" opened
    [ "$(pixel opened 14 302)" = "0,0,128" ]
}
xdotool mousemove --window "$control" 100 630
eventually second_selected || fail "the second line is not selected"
[ "$(pixel opened 14 285)" != "0,0,128" ] || fail "the first line is selected"
[ "$(pixel opened 14 319)" != "0,0,128" ] || fail "a third line was listed"

# "View Graph" draws the selected saved run as kestrova-batch drew it, pixel for pixel.
click "$control" 100 612
graph=$(wait_window '^Sort Times for Randomly Ordered Files in Range 0 to 3000')
previous=
for _ in $(seq 100); do
    screenshot "$graph" window
    if [ -n "$previous" ] && cmp -s window.png previous.png &&
        [ "$(pixel window 0 0)" = "252,252,255" ]; then
        break
    fi
    previous=yes
    cp window.png previous.png
    sleep 0.1
done
differing=$(compare -metric AE window.png random.png diff.png 2>&1) || true
[ "$differing" = 0 ] || fail "$differing pixels differ from the batch's picture (see diff.png)"

close_window "$graph"
close_window "$control"
wait_exit 10
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS"
[ ! -s stderr ] || fail "the program wrote to stderr: $(cat stderr)"
echo "PASS"
