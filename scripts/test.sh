#!/usr/bin/env bash
# Installs what is missing, builds zelk-app-manager with its tests and runs the whole suite:
# the CTest programs, then the further stages of scripts/ci.d (sanitizer builds, fuzzing,
# packaging), each a script of its own run in name order.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Warnings in src/ are errors (the tests may have some); 12-werror.sh finds this build done.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAM_WERROR=ON
cmake --build build -j"$(nproc)"
# A hung program fails after five minutes instead of holding the run.
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
echo "== build and suite: ${SECONDS}s"
for stage in scripts/ci.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== $stage"
  start=$SECONDS
  bash "$stage"
  echo "== $stage: $((SECONDS - start))s"
done
echo "== all: ${SECONDS}s"
