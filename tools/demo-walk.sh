#!/usr/bin/env bash
# The headless demo's walk along the main road, run inside a private X server by tools/demo.sh:
# start signed out, sign in from the strip (through xdg-open and $BROWSER), decline the offer of the
# program's own update, see the list, download
# and install the first build, check for updates again. Presses the program's own buttons with
# xdotool at their places in the window and saves a screenshot of each step.
# Usage: demo-walk.sh PROGRAM SCREENSHOT-FOLDER
set -u

program=$1
shots=$2

"$program" > "$shots/../demo-program.log" 2>&1 &
app=$!

window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --class Stowport 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.05
done
if [ -z "$window" ]; then
    echo "The program's window did not appear." >&2
    kill $app 2>/dev/null
    exit 1
fi

# Places in the window's 750 x 600 client area (the layout of the main window at its smallest).
press() { # x y
    xdotool mousemove --window "$window" "$1" "$2" click 1
}
shot() { # name
    import -window "$window" "$shots/$1.png"
    echo "  $shots/$1.png"
}

# A box the program puts up over its window (with the sample catalogue, a signed-in start offers
# the program's own newer build): saved as a step of its own, then declined with Escape, its "No".
answer_boxes() { # name
    local box
    for box in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$box" = "$window" ] && continue
        import -window "$box" "$shots/$1.png"
        echo "  $shots/$1.png"
        xdotool windowactivate --sync "$box" key Escape 2>/dev/null || true
        sleep 1
    done
}

sleep 3
shot 1-signed-out

press 475 106 # the strip's "Please sign in to Tonmere..."
sleep 8
answer_boxes 2-update-offered
sleep 1
shot 2-signed-in-list

press 100 148 # the second tab
sleep 2
shot 3-second-product

press 100 116 # the first tab
sleep 2
press 640 132 # the first row's action button
sleep 3
shot 4-downloading

sleep 15 # the rest of the download, the stand-in installer and the install watch
answer_boxes 5-box
shot 5-up-to-date

wmctrl -i -c "$(printf 0x%x "$window")" 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 $app 2>/dev/null || break; sleep 0.05; done
kill $app 2>/dev/null || true
exit 0
