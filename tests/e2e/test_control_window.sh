#!/usr/bin/env bash
# The control window end to end: its title and size, typed inputs, a key order, "Run Sorts" and
# its console lines, a refused input, the browser line of each run, and a clean exit.
source "$(dirname "$0")/lib.sh"

# console: the program's standard output with every time replaced by T, so it compares exactly.
console() {
    sed -E 's/^(  Done with sort [0-4] after )[0-9]+\.[0-9]{6}( seconds\. )$/\1T\2/' "$E2E_OUT/stdout"
}

# run_lines SIZE...: the console lines of a run over these sizes.
run_lines() {
    local size index
    for size in "$@"; do
        printf '\nSorting %d files:\n' "$size"
        for index in 0 1 2 3 4; do printf '  Done with sort %d after T seconds. \n' "$index"; done
    done
}

# type_negative WINDOW X Y DIGITS: types -DIGITS; xdotool would take "-5" for an option.
type_negative() {
    xdotool mousemove --window "$1" "$2" "$3" click 1 key ctrl+a key minus type "$4"
}

# key_order WINDOW: which of "Random", "Ordered" and "Reverse-Ordered" are on, as "on off off".
# A button that is on has a black dot in the middle of its circle.
key_order() {
    local y states=()
    screenshot "$1" key-order
    for y in 175 200 225; do
        [ "$(pixel key-order 40 "$y")" = "0,0,0" ] && states+=(on) || states+=(off)
    done
    echo "${states[*]}"
}

# key_order_is WINDOW STATES: the buttons show STATES, as key_order gives them.
key_order_is() { [ "$(key_order "$1")" = "$2" ]; }

# selected WINDOW NAME X Y: the screenshot NAME of WINDOW shows the selection's blue at (X, Y).
selected() {
    screenshot "$1" "$2"
    [ "$(pixel "$2" "$3" "$4")" = "0,0,128" ]
}

start_xvfb
start_app
control=$(wait_window '^Kestrova$')
read -r width height < <(xwininfo -id "$control" | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w, h}')
[ "$width x $height" = "200 x 635" ] || fail "control window is $width x $height"
[ "$(size_hints "$control")" = $'minimum size: 200 by 635\nmaximum size: 200 by 635' ] ||
    fail "the control window can be resized: $(size_hints "$control")"

# The defaults.
for field in "22 1000" "52 10000" "82 10" "112 4"; do
    read -r y value <<<"$field"
    [ "$(field_text "$control" 40 "$y")" = "$value" ] || fail "field at row $y does not read $value"
done
eventually key_order_is "$control" "on off off" || fail "key order at start: $(key_order "$control")"

# Escape closes no control window: hidden, it would take every record with it. Ended, the program
# answers nothing; the check below says what happened.
xdotool mousemove --window "$control" 100 400 key Escape
settled || true
[ -n "$(xdotool search --onlyvisible --name '^Kestrova$' 2>/dev/null || true)" ] ||
    fail "Escape closed the control window"

# "View Graph" before any run opens nothing: once a later click has been handled, a window it
# opened would be mapped.
click "$control" 100 612
taking_input "$control"
[ -z "$(xdotool search --onlyvisible --name '^Sort Times' 2>/dev/null || true)" ] ||
    fail "View Graph opened a window before any run"

# Small sizes keep the run quick: 100 to 2000 in 5 points, 2 iterations, ordered keys.
type_into "$control" 40 22 100
type_into "$control" 40 52 2000
type_into "$control" 40 82 5
type_into "$control" 40 112 2
click "$control" 40 200
eventually key_order_is "$control" "off on off" || fail "after Ordered: $(key_order "$control")"
click "$control" 100 252
wait_stdout 'Done with sort 4' 5
expected=$(run_lines 100 575 1050 1525 2000)
[ "$(console)" = "$expected" ] || fail "console after the first run:
$(cat "$E2E_OUT/stdout")"

# A refused input prints its one line and leaves the program working.
taking_input "$control"
type_negative "$control" 40 22 5
click "$control" 100 252
wait_stdout '^File Lower Bound must be 0 or more\.$' 1
expected+=$'\nFile Lower Bound must be 0 or more.'
[ "$(console)" = "$expected" ] || fail "console after the refusal:
$(cat "$E2E_OUT/stdout")"

# Reverse-ordered, 3 points: a second browser line, selected.
type_into "$control" 40 22 100
type_into "$control" 40 82 3
click "$control" 40 225
click "$control" 40 225
eventually key_order_is "$control" "off off on" ||
    fail "after Reverse-Ordered twice: $(key_order "$control")"
click "$control" 100 252
wait_stdout 'Done with sort 4' 8
expected+=$'\n'$(run_lines 100 1050 2000)
[ "$(console)" = "$expected" ] || fail "console after the second run:
$(cat "$E2E_OUT/stdout")"
xdotool mousemove --window "$control" 100 630
# The browser's lines are 17 pixels high from row 277; the new line, the second, is selected. The
# window is redrawn once the run has ended.
eventually selected "$control" control-window 180 301 ||
    fail "the second browser line is not selected"
[ "$(pixel control-window 180 285)" != "0,0,128" ] || fail "the first browser line stayed selected"

# Clicks given while a run lasts are dropped, not acted on after it: one run of two sizes whose
# insertion sorts take seconds, and three more clicks on "Run Sorts" meanwhile.
taking_input "$control"
type_into "$control" 40 22 100000
type_into "$control" 40 52 100001
type_into "$control" 40 82 2
type_into "$control" 40 112 1
click "$control" 40 175
click "$control" 100 252
wait_stdout '^Sorting 100000 files:$' 1
xdotool click --repeat 3 --delay 100 1
wait_stdout 'Done with sort 4' 10
# The program answers the clipboard request after the clicks queued before it: a replayed click
# would have started its run, and printed its first line, by then.
settled || fail "the program ended after the run"
expected+=$'\n'$(run_lines 100000 100001)
[ "$(console)" = "$expected" ] || fail "console after clicks during a run:
$(cat "$E2E_OUT/stdout")"
xdotool mousemove --window "$control" 100 630
# The left margin of a line, clear of its text.
eventually selected "$control" after-impatient-clicks 14 319 ||
    fail "the third browser line is not selected"
[ "$(pixel after-impatient-clicks 14 336)" != "0,0,128" ] || fail "a fourth run was listed"

# Without a window manager, WM_DELETE_WINDOW stands in for the close button.
close_window "$control"
wait_exit 10
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS"
[ ! -s "$E2E_OUT/stderr" ] || fail "the program wrote to stderr: $(cat "$E2E_OUT/stderr")"
echo "PASS"
