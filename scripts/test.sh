#!/usr/bin/env bash
# Installs what is missing, builds zelk-app-manager with its tests and runs the whole suite:
# the CTest programs, then the further stages of scripts/ci.d (sanitizer builds, fuzzing,
# packaging), each a script of its own run in name order.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
for stage in scripts/ci.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== $stage"
  bash "$stage"
done
