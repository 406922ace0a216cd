#!/usr/bin/env bash
# Installs what is missing, builds zelk-app-manager with its tests and runs the whole suite:
# the CTest programs, then the further stages of scripts/ci.d (sanitizer builds, fuzzing,
# packaging), each a script of its own run in name order.
set -euo pipefail
cd "$(dirname "$0")/.."
# What building needs first; the test and packaging tools install while build/ compiles
# (mostly waiting on the network and the disk), and the suite waits for them.
bash scripts/setup.sh build
echo "== set-up of the build tools: ${SECONDS}s"
setup_log=$(mktemp)
bash scripts/setup.sh >"$setup_log" 2>&1 &
setup_pid=$!
# A failed build leaves no apt-get running behind it.
trap 'wait "$setup_pid" 2>/dev/null || true' EXIT
# Build folders made here are Ninja's (one that exists keeps its generator): it runs Qt's code
# generators and the compilers of all targets in one graph, where Make goes target by target.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
# Warnings in src/ are errors (the tests may have some); 12-werror.sh finds this build done.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAM_WERROR=ON
cmake --build build -j"$(nproc)"
echo "== build: ${SECONDS}s"
setup_code=0
wait "$setup_pid" || setup_code=$?
cat "$setup_log"
rm -f "$setup_log"
if [ "$setup_code" != 0 ]; then
  echo "== FAILED: scripts/setup.sh (above)" >&2
  exit 1
fi
echo "== set-up of the test tools done: ${SECONDS}s"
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
