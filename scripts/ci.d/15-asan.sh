#!/usr/bin/env bash
# The whole test suite once more, built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (with the fuzz targets, which 20-fuzz.sh runs).
# Any report fails the program that made it.
set -euo pipefail
cd "$(dirname "$0")/../.."

. scripts/ci.d/lib/asan-build.sh
asan="halt_on_error=1 detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
# The test programs are checked for leaks too; tests/asan/lsan-suppressions.txt names what
# Qt keeps until the process ends, each with its reason.
ASAN_OPTIONS="$asan detect_leaks=1" LSAN_OPTIONS="suppressions=$PWD/tests/asan/lsan-suppressions.txt" \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 600 -LE xvfb
# The real program in an X server loads the desktop's plugins and D-Bus, whose allocations
# outlive it; only its memory errors and undefined behaviour count.
ASAN_OPTIONS="$asan detect_leaks=0" ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 600 -L xvfb
