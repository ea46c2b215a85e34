#!/usr/bin/env bash
# Installs what is missing, builds, starts the local demo service with its sample catalogue and
# runs the program against it. Without a display the program runs in a private X server, a
# screenshot of its window is saved, and the script ends.
# Usage: tools/demo.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${STOWPORT_BUILD_DIR:-$root/build}

"$root/tools/setup.sh" "$build"

workdir=$(mktemp -d /tmp/stowport-demo.XXXXXX)
"$build/tools/demo-service/stowport-demo-service" --port-file "$workdir/port" > "$workdir/service.log" 2>&1 &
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

shot="$build/stowport-demo.png"
STOWPORT_FORCE_XVFB=1 "$root/tools/with-display.sh" bash -c '
    "$1" & app=$!
    window=""
    for _ in $(seq 1 200); do
        window=$(xdotool search --onlyvisible --class Stowport 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.05
    done
    sleep 1
    import -window "${window:-root}" "$2"
    for id in $(xdotool search --onlyvisible --class Stowport 2>/dev/null); do
        wmctrl -i -c "$(printf 0x%x "$id")" || true
    done
    for _ in $(seq 1 100); do kill -0 $app 2>/dev/null || break; sleep 0.05; done
    kill $app 2>/dev/null || true
' demo "$build/Stowport" "$shot"
echo "No display: the program ran in a private X server. Screenshot of its window: $shot"
