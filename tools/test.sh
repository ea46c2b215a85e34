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
    # A fresh, unlocked keyring on this private bus, kept in a folder of its own so that no
    # keyring of an earlier run (with another password) is ever reused.
    keyrings=$(mktemp -d /tmp/stowport-keyring.XXXXXX)
    trap "rm -rf \"$keyrings\"" EXIT
    echo -n "stowport-test" | XDG_DATA_HOME="$keyrings" gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    ctest --output-on-failure --parallel "$(nproc)" "$@"
' stowport-tests "$@"
