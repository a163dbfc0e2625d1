#!/usr/bin/env bash
# The program against a hostile setting: a closed, broken or full console, a display without
# OpenGL, an OpenGL without a driver, a memory limit. Each time it says what went wrong once, at
# most, and goes on working.
source "$(dirname "$0")/lib.sh"

# small_run WINDOW: two small sizes, one iteration each.
small_run() {
    type_into "$1" 40 52 2000
    type_into "$1" 40 82 2
    type_into "$1" 40 112 1
    click "$1" 100 252
}

# listed WINDOW N: the browser's line N is shown selected (its left margin, clear of the text),
# which it is only once the run has ended and the window answers again.
listed() {
    screenshot "$1" browser
    [ "$(pixel browser 14 $((285 + 17 * ($2 - 1))))" = "0,0,128" ]
}

# runs_listed WINDOW FIRST LAST WHAT: small runs FIRST to LAST of the program, one after another,
# each listed once it ends, and the program taking input again before the next.
runs_listed() {
    local n
    for n in $(seq "$2" "$3"); do
        small_run "$1"
        eventually listed "$1" "$n" || fail "$4: run $n was not listed"
        taking_input "$1"
    done
}

# once_each FILE: no line of FILE comes twice.
once_each() { [ -z "$(sort "$1" | uniq -d)" ]; }

start_xvfb

echo "-- stdout closed"
# Standard output closed: without a descriptor 1 of its own the X connection would take it, and
# the progress lines would go into it.
"$KESTROVA" >&- 2>"$E2E_OUT/stderr" &
APP_PID=$!
control=$(wait_window '^Kestrova$')
runs_listed "$control" 1 2 "stdout closed"
[ ! -s "$E2E_OUT/stderr" ] || fail "stdout closed: $(cat "$E2E_OUT/stderr")"
stop_app

echo "-- broken pipe"
# A console that goes away (`kestrova | head -1`): one line on stderr, and the program goes on.
rm -f "$E2E_OUT/pipe"
mkfifo "$E2E_OUT/pipe"
head -n1 <"$E2E_OUT/pipe" >"$E2E_OUT/head" &
head_pid=$!
"$KESTROVA" >"$E2E_OUT/pipe" 2>"$E2E_OUT/stderr" &
APP_PID=$!
control=$(wait_window '^Kestrova$')
runs_listed "$control" 1 1 "broken pipe"
wait "$head_pid"
runs_listed "$control" 2 3 "broken pipe"  # the first line of run 2 meets a pipe without a reader
kill -0 "$APP_PID" || fail "broken pipe: the program ended"
[ "$(cat "$E2E_OUT/stderr")" = \
    "kestrova: the console cannot be written (Broken pipe); no more progress lines." ] ||
    fail "broken pipe, stderr: $(cat "$E2E_OUT/stderr")"
stop_app

echo "-- full console"
# A full console: the same.
"$KESTROVA" >/dev/full 2>"$E2E_OUT/stderr" &
APP_PID=$!
control=$(wait_window '^Kestrova$')
runs_listed "$control" 1 2 "full console"
[ "$(cat "$E2E_OUT/stderr")" = \
    "kestrova: the console cannot be written (No space left on device); no more progress lines." ] ||
    fail "full console, stderr: $(cat "$E2E_OUT/stderr")"
stop_app

echo "-- no GL driver"
# An OpenGL that cannot load its driver: the window opens unpainted, and that is said once, not
# at every redraw; the toolkit's own warnings come once each.
LIBGL_DRIVERS_PATH=/nonexistent start_app
control=$(wait_window '^Kestrova$')
runs_listed "$control" 1 1 "no driver"
click "$control" 100 612
graph=$(wait_window '^Sort Times')
# Each move and the click redraw the window, each drawn before the next comes.
for x in $(seq 100 20 500); do
    xdotool mousemove --window "$graph" "$x" 150
    settled || fail "no driver: the program ended"
done
click "$graph" 300 150
settled || fail "no driver: the program ended"
[ "$(grep -c '^Error: ' "$E2E_OUT/stdout")" = 1 ] || fail "no driver, console:
$(grep -v 'Done with\|Sorting\|^$' "$E2E_OUT/stdout")"
once_each "$E2E_OUT/stderr" || fail "no driver, stderr repeats itself:
$(sort "$E2E_OUT/stderr" | uniq -c)"
close_window "$graph"
stop_app

echo "-- address-space limit"
# Under an address-space limit the run that cannot fit is refused before it starts. The
# sanitizers reserve terabytes of address space and cannot run under such a limit.
# (grep reads all of ldd's output: with -q it could end first, and pipefail would take ldd's
# broken pipe for "not found".)
if ! ldd "$KESTROVA" | grep libasan >/dev/null; then
    (ulimit -v 1048576 && exec "$KESTROVA") >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr" &
    APP_PID=$!
    control=$(wait_window '^Kestrova$')
    type_into "$control" 40 52 100000000
    click "$control" 100 252
    wait_stdout 'need about [0-9]* MiB of memory, but only [0-9]* MiB are available\.$' 1
    [ "$(grep -c Sorting "$E2E_OUT/stdout")" = 0 ] || fail "the refused run started"
    kill -0 "$APP_PID" || fail "the program ended after the refusal"
    stop_app
fi

echo "-- no GLX"
# A display without OpenGL: "View Graph" says so once, opens nothing, and the program and its
# records live on.
stop_xvfb
start_xvfb -extension GLX
start_app
control=$(wait_window '^Kestrova$')
runs_listed "$control" 1 1 "no GLX"
click "$control" 100 612
click "$control" 100 612
# Once a later click has been handled, a window those opened would be mapped.
taking_input "$control"
[ -z "$(xdotool search --onlyvisible --name '^Sort Times' 2>/dev/null || true)" ] ||
    fail "no GLX: a graph window opened"
kill -0 "$APP_PID" || fail "no GLX: the program ended"
[ "$(grep -c 'OpenGL' "$E2E_OUT/stdout")" = 1 ] &&
    grep -qx 'This display offers no OpenGL: no graph can be shown.' "$E2E_OUT/stdout" ||
    fail "no GLX, console: $(grep -v 'Done with\|Sorting\|^$' "$E2E_OUT/stdout")"
runs_listed "$control" 2 2 "no GLX, after View Graph"
close_window "$control"
wait_exit 10
[ "$EXIT_STATUS" = 0 ] || fail "no GLX: exit status $EXIT_STATUS"
echo "PASS"
