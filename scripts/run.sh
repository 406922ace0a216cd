#!/usr/bin/env bash
# Installs what is missing, builds zelk-app-manager and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec ./build/src/zelk-app-manager "$@"
