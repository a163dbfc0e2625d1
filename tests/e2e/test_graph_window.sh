#!/usr/bin/env bash
# The graph window end to end: opening, read-out in the title, axis switch, shared axis state,
# resizing, and the program's end when its last window closes.
source "$(dirname "$0")/lib.sh"

TITLE="Sort Times for Randomly Ordered Files in Range 1000 to 10000"

# ink WINDOW X Y W H: "1" when the region (top-left origin, as X sees it) has dark pixels.
ink() {
    import -window "$1" "$E2E_OUT/probe.png"
    convert "$E2E_OUT/probe.png" -crop "$4x$5+$2+$3" +repage \
        -format '%[fx:minima.intensity < 0.5 ? 1 : 0]' info:
}

# has_ink EXPECTED WINDOW X Y W H
has_ink() { [ "$(ink "$2" "$3" "$4" "$5" "$6")" = "$1" ]; }

# titled WINDOW TEXT / title_matches WINDOW REGEX
titled() { [ "$(window_title "$1")" = "$2" ]; }
title_matches() { [[ "$(window_title "$1")" =~ $2 ]]; }

# The minus-infinity tick, left of the y axis at y = 40, shows on the log axis only.
log_axis() { has_ink 1 "$1" 55 258 3 4; }
linear_axis() { has_ink 0 "$1" 55 258 3 4; }

geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'; }

# placed WINDOW X Y W H: the window stands at (X, Y) with that size.
placed() { [ "$(geometry "$1")" = "$2 $3 $4 $5" ]; }

# painted WINDOW W H: drawn at its new size, the plot's background reaches the bottom-right corner.
painted() {
    screenshot "$1" probe
    [ "$(pixel probe $(($2 - 5)) $(($3 - 5)))" = "252,252,255" ]
}

start_xvfb
start_app
control=$(wait_window '^Kestrova$')

# Before any run there is nothing to view: once a later click has been handled, a window it
# opened would be mapped.
click "$control" 100 612
taking_input "$control"
[ -z "$(xdotool search --onlyvisible --name '^Sort Times' 2>/dev/null || true)" ] ||
    fail "View Graph opened a window before any run"

type_into "$control" 40 112 1
click "$control" 100 252
wait_stdout 'Done with sort 4' 10
taking_input "$control"

click "$control" 100 612
graph=$(wait_window "^$TITLE\$")
read -r gx gy gw gh < <(geometry "$graph")
[ "$gx $gy $gw $gh" = "100 100 600 300" ] || fail "graph window at $gx,$gy size ${gw}x$gh"
[ "$(size_hints "$graph")" = "minimum size: 600 by 300" ] ||
    fail "graph window size hints: $(size_hints "$graph")"
# The first frame: the log axis has its minus-infinity tick.
eventually log_axis "$graph" || fail "the graph window drew no log axis"
screenshot "$graph" log

# Read-out: x = 539 of a 600-wide window is size 9980 of the range 1000..10000.
xdotool mousemove --window "$graph" 539 150
readout="^$TITLE: {4}9980 {2}: {2}-?[0-9]+\.[0-9]{6}\$"
eventually title_matches "$graph" "$readout" || fail "read-out title '$(window_title "$graph")'"

# Outside the plot area (left margin): the bare title.
xdotool mousemove --window "$graph" 30 150
eventually titled "$graph" "$TITLE" || fail "outside the plot: '$(window_title "$graph")'"

# Leaving the window straight from inside the plot: the bare title too.
xdotool mousemove --window "$graph" 539 150
eventually title_matches "$graph" "$readout" || fail "no read-out before leaving"
xdotool mousemove 1000 900
eventually titled "$graph" "$TITLE" || fail "after leaving: '$(window_title "$graph")'"

# A drag neither switches back nor touches the title while the button is held. Nothing else the
# program could show can be asked of it meanwhile, so it is asked for the clipboard (which it holds
# since taking_input): its answer comes after the drag.
xdotool mousemove --window "$graph" 300 150
settled || fail "the program ended"
before=$(window_title "$graph")
xdotool mousedown 1 mousemove --window "$graph" 400 120
settled || fail "the program ended during a drag"
[ "$(window_title "$graph")" = "$before" ] || fail "a drag changed the title"
xdotool mouseup 1
# That press switched to seconds: the minus-infinity tick left of the y axis is gone.
eventually linear_axis "$graph" || fail "the -Infinity tick stayed on the linear axis"
screenshot "$graph" linear
click "$graph" 300 150
eventually log_axis "$graph" || fail "two presses did not restore the log axis"

# The middle and right buttons switch the axis as well.
xdotool mousemove --window "$graph" 300 150 click 2
eventually linear_axis "$graph" || fail "the middle button did not switch the axis"
xdotool click 3
eventually log_axis "$graph" || fail "the right button did not switch the axis"

# A second window on the same record shares its axis.
click "$control" 100 612
other_graph() { xdotool search --onlyvisible --name "^$TITLE" | grep -v "^$graph\$" | head -n1; }
has_other_graph() { [ -n "$(other_graph)" ]; }
eventually has_other_graph || fail "no second graph window"
second=$(other_graph)
# Below the first window, also once that is enlarged: a screenshot shows a window that covers
# another as black.
xdotool windowmove "$second" 300 650
eventually placed "$second" 300 650 600 300 || fail "the second graph window did not move"
click "$second" 300 150
xdotool mousemove --window "$graph" 300 150 mousemove --window "$graph" 310 150
eventually linear_axis "$graph" || fail "the first window kept the log axis"
click "$second" 300 150

# An enlarged window's plot fills it: the x axis reaches w - 40, the y axis h - 40.
xdotool windowsize "$graph" 900 500
eventually placed "$graph" 100 100 900 500 || fail "the graph window was not resized"
xdotool mousemove --window "$graph" 450 250
# Unpainted, the new part of the window is black, and would pass for ink.
eventually painted "$graph" 900 500 || fail "the enlarged window was not painted"
eventually has_ink 1 "$graph" 850 458 4 4 || fail "the x axis does not reach the enlarged right edge"
eventually has_ink 1 "$graph" 58 44 4 4 || fail "the y axis does not reach the enlarged top"
screenshot "$graph" enlarged

# The program ends, with status 0, only when its last window has closed.
close_window "$graph"
close_window "$control"
settled || true  # ended, the program answers nothing; the check below says so
kill -0 "$APP_PID" || fail "the program ended while a graph window was open"
close_window "$second"
wait_exit 10
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS"
echo "PASS"
