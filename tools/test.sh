#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests directly, GUI and end-to-end
# tests in a private X server. A private session bus with an unlocked keyring stands in for the
# desktop's secret store, so the real libsecret path is exercised.
# Usage: tools/test.sh [ctest arguments...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${STOWPORT_BUILD_DIR:-$root/build}

"$root/tools/setup.sh" "$build"

cd "$build"
exec dbus-run-session -- bash -c '
    # An unlocked login keyring on this private bus; its output only names the socket.
    echo -n "stowport-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    ctest --output-on-failure --parallel "$(nproc)" "$@"
' stowport-tests "$@"
