#!/usr/bin/env bash
# The headless demo's walk along the main road, run inside a private X server by tools/demo.sh:
# start signed out, sign in from the strip (through xdg-open and $BROWSER), decline the offer of the
# program's own update, see the list, switch to the other product, download its newest build
# (paced, so that it is seen under way) and let its installer run, then switch back and download
# and install a build of tens of megabytes served at full speed. Presses the program's own buttons
# with xdotool at their places in the window and saves a screenshot of each step. Each step waits
# for what it needs to see (the service's requests, files the program writes, a window that has
# stopped changing) and fails with a line saying which step did not come.
# Usage: demo-walk.sh PROGRAM SCREENSHOT-FOLDER REQUEST-LOG LARGE-INSTALLER-NAME
set -u

program=$1
shots=$2
requests=$3
large=$4

downloads="$HOME/Downloads/Brevant"
records="${XDG_DATA_HOME:-$HOME/.local/share}/Brevant/Versions"
scratch=$(mktemp -d /tmp/stowport-walk.XXXXXX)

# Corvel is shown first; the walk switches to the other product and back.
"$program" -clientId=1 > "$shots/../demo-program.log" 2>&1 &
app=$!

finish() {
    kill $app 2>/dev/null || true
    rm -rf "$scratch"
}
trap finish EXIT

fail() {
    echo "demo: $*" >&2
    if [ -n "${window:-}" ] && import -window "$window" "$shots/failed.png" 2>/dev/null; then
        echo "demo: the window as it was then: $shots/failed.png" >&2
    fi
    exit 1
}

# wait_for SECONDS WHAT COMMAND...: until COMMAND succeeds; fails the walk when it never does.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        kill -0 $app 2>/dev/null || fail "the program ended while waiting for $what"
        [ $SECONDS -lt $deadline ] || fail "$what did not come within $seconds s"
        sleep 0.2
    done
}

window=""
find_window() {
    window=$(xdotool search --onlyvisible --class Stowport 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
wait_for 30 "the program's window" find_window

capture() { # file [crop]
    import -window "$window" "$1" 2>/dev/null || return 1
    if [ -n "${2:-}" ]; then
        convert "$1" -crop "$2" +repage "$1" 2>/dev/null || return 1
    fi
}
same() { # a.png b.png
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]
}
# Nothing on the window changed for half a second: no spinner turns, no progress moves.
still() {
    capture "$scratch/still-a.png" && sleep 0.5 && capture "$scratch/still-b.png" &&
        same "$scratch/still-a.png" "$scratch/still-b.png"
}
shot() { # name
    import -window "$window" "$shots/$1.png"
    echo "  $shots/$1.png"
}

# Places in the window's 750 x 600 client area (the layout of the main window at its smallest).
press() { # x y
    xdotool mousemove --window "$window" "$1" "$2" click 1
}
list_area="540x480+205+95"
tabs=(116 148 180) # the tabs' places, top to bottom

# A box the program puts up over its window (with the sample catalogue, a signed-in start offers
# the program's own newer build): saved as a step of its own, then declined with Escape, its "No".
answer_boxes() { # name
    local box
    for box in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$box" = "$window" ] && continue
        # Pictured once it has painted its text (a box not yet painted is one flat colour).
        local tries=0
        while [ $tries -lt 25 ]; do
            import -window "$box" "$scratch/box.png" 2>/dev/null &&
                [ "$(convert "$scratch/box.png" -format %k info: 2>/dev/null || echo 0)" -gt 8 ] && break
            tries=$((tries + 1))
            sleep 0.2
        done
        cp "$scratch/box.png" "$shots/$1.png" 2>/dev/null && echo "  $shots/$1.png"
        xdotool windowactivate --sync "$box" key Escape 2>/dev/null || true
    done
}

catalogue_checks() {
    local count
    count=$(grep -c "versions/release" "$requests" 2>/dev/null)
    echo "${count:-0}"
}
# Signed in: the program itself and the three products were checked, no box is left, the list is drawn.
signed_in_list_drawn() {
    answer_boxes 2-update-offered
    [ "$(catalogue_checks)" -ge 4 ] && still
}

# The selected tab has a white mark at its left edge.
tab_selected() { # index
    capture "$scratch/tabs.png" &&
        [ "$(convert "$scratch/tabs.png" -format "%[hex:p{10,${tabs[$1]}}]" info: 2>/dev/null)" = "FFFFFF" ]
}
selected_tab() {
    local i
    for i in "${!tabs[@]}"; do
        tab_selected "$i" && echo "$i" && return 0
    done
    return 1
}

# Selects the first tab that is not selected, and waits for its list.
switch_product() {
    local from i
    from=$(selected_tab) || fail "no product's tab is selected"
    for i in "${!tabs[@]}"; do
        [ "$i" = "$from" ] && continue
        press 100 "${tabs[$i]}"
        wait_for 20 "the tab at ${tabs[$i]} selected" tab_selected "$i"
        wait_for 20 "the list of the product at ${tabs[$i]}" still
        return 0
    done
    return 1
}

downloading() {
    compgen -G "$downloads/*.part" > /dev/null &&
        [ "$(stat -c %s "$(compgen -G "$downloads/*.part" | head -n 1)")" -gt 0 ]
}

# The installer of the last asset the program fetched has recorded its version.
last_asset() {
    grep "GET /assets/" "$requests" | tail -n 1 | sed 's#.*/assets/##'
}
installed() { # asset name: <key>-<version>-<variant>.sh
    local name=${1%.sh} key version
    key=${name%%-*}
    version=${name#*-}
    version=${version%-*}
    grep -q "\"$version\"" "$records/$key.json" 2>/dev/null
}

wait_for 30 "the signed-out window" still
shot 1-signed-out

press 475 106 # the strip's "Please sign in to Tonmere..."
wait_for 90 "the signed-in list of builds" signed_in_list_drawn
shot 2-signed-in-list

switch_product || fail "no tab showed another product"
shot 3-second-product

press 640 132 # the first row's action button
wait_for 30 "the download under way" downloading
sleep 0.5
shot 4-downloading

paced=$(last_asset)
[ -n "$paced" ] || fail "no installer was requested"
wait_for 120 "the installer's record of $paced" installed "$paced"
# The install watch looks every few seconds: the list changes once it has seen the new version.
capture "$scratch/installed.png" "$list_area"
list_changed() {
    capture "$scratch/now.png" "$list_area" && ! same "$scratch/installed.png" "$scratch/now.png" && still
}
wait_for 30 "the row up to date" list_changed
shot 5-up-to-date

switch_product || fail "no tab showed the first product again"
press 640 132 # the first row's action button: the large build, at full speed
wait_for 120 "the installer's record of $large" installed "$large"
[ "$(grep -c "GET /assets/$large" "$requests")" -ge 1 ] || fail "$large was not downloaded"
echo "  $large: $(stat -c %s "$downloads/$large") bytes downloaded and installed"
capture "$scratch/installed.png" "$list_area"
wait_for 30 "the row up to date" list_changed
shot 6-large-build-installed

wmctrl -i -c "$(printf 0x%x "$window")" 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 $app 2>/dev/null || break; sleep 0.05; done
exit 0
