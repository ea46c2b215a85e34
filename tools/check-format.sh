#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from what clang-format makes of it.
# Usage: tools/check-format.sh        (tools/check-format.sh --fix rewrites the files instead)
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || {
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends clang-format
}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${sources[@]}"
else
    clang-format --dry-run --Werror "${sources[@]}"
fi
