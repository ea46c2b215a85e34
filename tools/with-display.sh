#!/bin/sh
# Runs a command inside a private X server with a small window manager, as a desktop would have:
# without one, JUCE finds no WM_PROTOCOLS and a window's close request never arrives.
# With a display already present the command just runs.
set -eu

if [ -n "${DISPLAY:-}" ] && [ -z "${STOWPORT_FORCE_XVFB:-}" ]; then
    exec "$@"
fi

exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # Give the window manager a moment to take the screen before the first window maps.
    i=0
    while [ $i -lt 50 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        sleep 0.1; i=$((i + 1))
    done
    "$@"
    status=$?
    kill $wm 2>/dev/null || true
    exit $status
' stowport-display "$@"
