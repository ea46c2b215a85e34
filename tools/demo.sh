#!/usr/bin/env bash
# Installs what is missing, builds, starts the local demo service with its sample catalogue and
# runs the program against it. Without a display the program runs in a private X server and walks
# its main road (sign in, list, download, install), with a screenshot of each step.
# Usage: tools/demo.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${STOWPORT_BUILD_DIR:-$root/build}

# Only what the demo runs: the program and the demo service (tools/test.sh builds the rest).
"$root/tools/setup.sh" "$build" Stowport stowport-demo-service

workdir=$(mktemp -d /tmp/stowport-demo.XXXXXX)
# The headless walk serves the sample with its stand-in installer padded by comment lines to a few
# hundred kilobytes, paced, so that a download can be seen under way with its progress; and Corvel's
# newest installer padded to tens of megabytes, served at full speed, as a real installer comes.
serving=()
large=Corvel-3.2.1.40-x64.sh
if [ -z "${DISPLAY:-}" ]; then
    sample="$root/tools/demo-service/data"
    mkdir -p "$workdir/data/assets"
    cp "$sample/installer-template.sh" "$workdir/data/installer-template.sh"
    # The script ends before its padding, which the shell therefore never reads.
    printf '\nexit 0\n' >> "$workdir/data/installer-template.sh"
    cp "$workdir/data/installer-template.sh" "$workdir/data/assets/$large"
    for _ in $(seq 1 300); do printf '#%0999d\n' 0; done >> "$workdir/data/installer-template.sh"
    head -c $((30 * 1024 * 1024)) /dev/zero | tr '\0' '#' >> "$workdir/data/assets/$large"
    size=$(wc -c < "$workdir/data/installer-template.sh")
    large_size=$(wc -c < "$workdir/data/assets/$large")
    original=$(wc -c < "$sample/installer-template.sh")
    sed -e "s/\"installerFileSize\": $original\b/\"installerFileSize\": $size/g" \
        -e "/$large\"/{n;s/\"installerFileSize\": [0-9]*/\"installerFileSize\": $large_size/}" \
        "$sample/catalogue.json" > "$workdir/data/catalogue.json"
    serving=(--data "$workdir/data" --rate 60000 --full-speed "$large" --request-log "$workdir/requests.log")
fi
"$build/tools/demo-service/stowport-demo-service" --port-file "$workdir/port" "${serving[@]}" > "$workdir/service.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
    [ -s "$workdir/port" ] && break
    sleep 0.05
done
if [ ! -s "$workdir/port" ]; then
    echo "The demo service did not start:" >&2
    cat "$workdir/service.log" >&2
    exit 1
fi

base="http://127.0.0.1:$(cat "$workdir/port")"
export STOWPORT_ACCOUNT_URL="$base" STOWPORT_API_URL="$base" STOWPORT_WEB_ROOT="$base" STOWPORT_VERSIONS_URL="$base"
echo "Demo service at $base"

if [ -n "${DISPLAY:-}" ]; then
    "$build/Stowport"
    exit 0
fi

# Without a display the program walks its main road by itself in a private X server: the browser
# sign-in goes through the real launcher (xdg-open) to a script that completes the demo service's
# pages, and the program's own buttons are pressed with xdotool. A screenshot is saved at each step.
shots="$build/demo-screenshots"
mkdir -p "$shots"
rm -f "$shots"/*.png
export HOME="$workdir/home" XDG_CONFIG_HOME="$workdir/home/.config" XDG_DATA_HOME="$workdir/home/.local/share"
mkdir -p "$HOME"
export BROWSER="$root/tools/demo-browser.sh" STOWPORT_DEMO_BROWSER_LOG="$workdir/browser.log"

STOWPORT_FORCE_XVFB=1 "$root/tools/with-display.sh" bash "$root/tools/demo-walk.sh" "$build/Stowport" "$shots" \
    "$workdir/requests.log" "$large"
echo "No display: the program walked its main road in a private X server. Screenshots:"
ls -1 "$shots"/*.png
