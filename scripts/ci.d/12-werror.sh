#!/usr/bin/env bash
# The program's own code (src/) builds without a single compiler warning, with GCC as the
# program is built. It shares build/ (scripts/test.sh configures it so and has built it
# already); the tests are not held to this. The clang build of the sanitizer stage holds
# src/ to the same rule.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAM_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target zelk-app-manager zelk-app-manager-rebuild
