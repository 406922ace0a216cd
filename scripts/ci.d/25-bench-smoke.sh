#!/usr/bin/env bash
# The benchmarks still work: each runs once on little data (--smoke) and prints its figures,
# which nobody holds to a target here; one that fails, or does not end within five minutes,
# fails the stage. Nothing comes from the network: the package lists and the dpkg database
# are this machine's, the download is served by nginx on 127.0.0.1, and the rebuild takes
# base-files, which every Debian has. What they log is shown only when one fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${AM_BUILD_DIR:-build}"
# Every benchmark of tests/, so that a new one is run as well.
benches=()
for source in tests/bench_*.cpp; do
  benches+=("$(basename "$source" .cpp)")
done
cmake --build "$build" -j"$(nproc)" --target "${benches[@]}"
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for bench in "${benches[@]}"; do
  echo "-- $bench --smoke"
  if ! timeout 300 "$build/tests/$bench" --smoke 2>"$log"; then
    cat "$log" >&2
    echo "25-bench-smoke: FAILED: $bench --smoke" >&2
    exit 1
  fi
done
