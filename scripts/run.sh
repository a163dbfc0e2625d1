#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
ensure_packages
configure_and_build release
# The control window needs a display; without one, say what to do instead of Xlib's bare line.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "scripts/run.sh: no display to open the control window on (DISPLAY is not set)." >&2
    echo "Start it from a desktop session, or run build/release/kestrova-batch --help for the" \
        "same runs without a window." >&2
    exit 1
fi
exec build/release/kestrova
