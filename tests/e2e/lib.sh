# Shared by the end-to-end tests: a private X server, the program under test, and xdotool helpers.
# Sourced by test_*.sh, which are called with the path of the kestrova binary.
set -euo pipefail

KESTROVA=${1:?usage: test_NAME.sh KESTROVA_BINARY}
E2E_OUT=${E2E_OUT:-$(mktemp -d)}
mkdir -p "$E2E_OUT"
APP_PID=
XVFB_PID=

fail() {
    echo "FAIL: $*" >&2
    if [ -n "$XVFB_PID" ] && ! kill -0 "$XVFB_PID" 2>/dev/null; then
        echo "  (the X server had already ended; its log is $E2E_OUT/xvfb.log)" >&2
    fi
    exit 1
}

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    return 0
}
trap cleanup EXIT

# Always a private server, also when DISPLAY is set: no window manager, nothing on a user's desktop.
# It listens on Linux's abstract socket only (-nolisten unix): binding that is atomic, so servers
# starting at the same moment get different displays. With a socket file as well, two -displayfd
# servers can each take half of one display ("server already running"), and the loser unlinks the
# winner's file on its way to the next number, leaving a display that cannot be opened. -noreset:
# a server resets whenever its last client leaves, and a client arriving then finds no server.
# Arguments are the server's own options, such as -extension GLX.
start_xvfb() {
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix -noreset "$@" \
        3>"$fdfile" 2>"$E2E_OUT/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 200); do
        [ -s "$fdfile" ] && break
        sleep 0.05
    done
    [ -s "$fdfile" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
}

# start_app: runs the program with its console in $E2E_OUT/stdout.
start_app() {
    "$KESTROVA" >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr" &
    APP_PID=$!
}

# stop_app: ends the program and forgets it, for a script that starts it again differently.
stop_app() {
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
}

# stop_xvfb: ends the X server, for a script that needs another kind of display.
stop_xvfb() {
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
}

# wait_window REGEX: prints the id of the first window whose title matches.
wait_window() {
    local id deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    fail "no window titled /$1/ within 30 s"
}

window_title() { xdotool getwindowname "$1"; }

# The program handles the X events of all its windows one after another, in the order they came,
# and xdotool ends with a round trip to the server (XCloseDisplay syncs), so whatever a later
# command sends is queued behind its input: a click and the typing after it need no pause between
# them. Only what is seen from outside (the console, a title, a screenshot, a window that maps)
# has to be waited for.

# click WINDOW X Y: a left click at window pixel (X, Y).
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# type_into WINDOW X Y TEXT: without a window manager focus follows the pointer.
type_into() {
    xdotool mousemove --window "$1" "$2" "$3" click 1 key ctrl+a type "$4"
}

# eventually COMMAND...: true once COMMAND succeeds, polling for up to 30 s. A redraw or a title
# change reaches the X server some time after the event that caused it, later on a loaded machine.
eventually() {
    local deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# What the clipboard holds until a copy lands: no input field can hold it.
CLIPBOARD_MARK="(no copy yet)"

# clipboard: what the clipboard holds; fails when no one answers within 10 s.
clipboard() { timeout 10 xclip -o -selection clipboard 2>/dev/null; }

# field_text WINDOW X Y: the text of the input field at (X, Y), copied through the clipboard.
# Input given during a run, and as it ends, is dropped: the copy is sent again each second until it
# lands, for a minute at most.
field_text() {
    local text
    # xclip takes the clipboard after its first process has returned: the copy must come later.
    printf '%s' "$CLIPBOARD_MARK" | xclip -selection clipboard -i >/dev/null 2>&1
    eventually clipboard_is "$CLIPBOARD_MARK" || fail "xclip did not take the clipboard"
    for _ in $(seq 60); do
        xdotool mousemove --window "$1" "$2" "$3" click 1 key ctrl+a ctrl+c
        for _ in $(seq 20); do
            if text=$(clipboard) && [ "$text" != "$CLIPBOARD_MARK" ]; then
                printf '%s\n' "$text"
                return 0
            fi
            sleep 0.05
        done
    done
    fail "the field at ($2, $3) was never copied"
}

clipboard_is() { [ "$(clipboard)" = "$1" ]; }

# taking_input WINDOW: returns once the program has handled every event sent to it before, and takes
# input again after a run: a copy of the control window's first field has landed. (A run drops the
# input given while it lasts, and what comes as it ends.) The program holds the clipboard then.
taking_input() {
    field_text "$1" 40 22 >/dev/null
}

# settled: true once the program has handled every event sent to it before and drawn what they
# changed, without giving it input; false once it has ended. It answers a request for the clipboard,
# which it holds (after field_text or taking_input), in turn with its other events, and draws before
# it reads the next: the first answer says the events were handled, the second that their drawing
# was done. A program that answers nothing for 30 s fails the test.
settled() {
    local asker
    for _ in 1 2; do
        timeout 30 xclip -o -selection clipboard >/dev/null 2>&1 &
        asker=$!
        while kill -0 "$asker" 2>/dev/null; do
            if ! kill -0 "$APP_PID" 2>/dev/null; then
                kill "$asker" 2>/dev/null || true
                wait "$asker" 2>/dev/null || true
                return 1
            fi
            sleep 0.05
        done
        if ! wait "$asker"; then
            kill -0 "$APP_PID" 2>/dev/null || return 1
            fail "the program answered no request for the clipboard within 30 s (does it hold it?)"
        fi
    done
}

# size_hints WINDOW: the window's minimum and maximum size as the window manager is told them.
size_hints() {
    xprop -id "$1" WM_NORMAL_HINTS | sed -n 's/^[[:space:]]*program specified \(m[a-z]* size\)/\1/p'
}

# pixel NAME X Y: the colour "r,g,b" of one pixel of the screenshot $E2E_OUT/NAME.png.
pixel() {
    convert "$E2E_OUT/$1.png" -crop "1x1+$2+$3" +repage \
        -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# screenshot WINDOW NAME: $E2E_OUT/NAME.png
screenshot() {
    import -window "$1" "$E2E_OUT/$2.png"
}

# close_window WINDOW: as a window manager's close button would.
close_window() {
    "${X_CLOSE:?X_CLOSE names the x_close tool}" "$1"
}

# wait_exit SECONDS: waits for the program to end and sets EXIT_STATUS. Call it directly, never
# in $(...): a subshell cannot wait for the program, which is not its child.
wait_exit() {
    for _ in $(seq $(($1 * 20))); do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            wait "$APP_PID" && EXIT_STATUS=0 || EXIT_STATUS=$?
            APP_PID=
            return 0
        fi
        sleep 0.05
    done
    fail "the program did not end within $1 s"
}

# wait_stdout PATTERN COUNT: until the console holds COUNT lines matching PATTERN.
wait_stdout() {
    for _ in $(seq 1200); do
        [ "$(grep -c -- "$1" "$E2E_OUT/stdout" || true)" -ge "$2" ] && return 0
        sleep 0.05
    done
    fail "console never had $2 lines matching /$1/"
}
