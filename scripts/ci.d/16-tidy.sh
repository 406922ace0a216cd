#!/usr/bin/env bash
# clang-tidy over src/ with the checks of .clang-tidy; any finding fails the stage. It reads
# the compile commands of a clang configuration in build-tidy/ (nothing is compiled), one
# command per source: no unity files, so that each source is checked on its own includes.
set -euo pipefail
cd "$(dirname "$0")/../.."
for tool in clang++ clang-tidy run-clang-tidy; do
  if ! command -v "$tool" >/dev/null; then
    echo "16-tidy: FAILED: missing tool $tool (packages clang, clang-tidy; see scripts/setup.sh)" >&2
    exit 1
  fi
done
cmake -S . -B build-tidy -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DAM_BUILD_TESTS=OFF -DAM_UNITY_BUILD=OFF >/dev/null
# The moc and resource sources are generated; only the program's own files are checked.
run-clang-tidy -p build-tidy -j"$(nproc)" -quiet "$PWD/src/.*\.cpp$"
