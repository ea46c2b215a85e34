#!/usr/bin/env bash
# The sanitizer stage: the whole suite built and run once under AddressSanitizer with
# UndefinedBehaviorSanitizer and once under ThreadSanitizer, each in a build folder of its own
# (build-asan, build-tsan). Every report fails its test, and so the stage, except the few named
# in tools/sanitizers/, which lie wholly inside system libraries.
# Usage: tools/sanitize.sh [asan] [tsan]     (both, one after the other, when none is named)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
suppressions="$root/tools/sanitizers"

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(asan tsan)

for kind in "${kinds[@]}"; do
    build="$root/build-$kind"
    case "$kind" in
        asan)
            option=-DSTOWPORT_ASAN=ON
            # Allocation stacks are unwound slowly: the fast unwinder stops at the first system library
            # frame, and the leaks that are let pass are named by the frames above it.
            export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0"
            export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
            export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
            ;;
        tsan)
            option=-DSTOWPORT_TSAN=ON
            # A report does not stop the process, but its exit code tells: the test fails.
            export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1:print_suppressions=0"
            ;;
        *)
            echo "tools/sanitize.sh: unknown stage '$kind' (asan or tsan)" >&2
            exit 2
            ;;
    esac

    echo "=== $kind: $build"
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option"
    fi
    STOWPORT_BUILD_DIR="$build" "$root/tools/test.sh"
done
