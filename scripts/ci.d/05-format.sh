#!/usr/bin/env bash
# Every C++ source file stays laid out by .clang-format.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/format.sh --check
