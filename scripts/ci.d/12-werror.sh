#!/usr/bin/env bash
# The program's own code (src/) builds without a single compiler warning, in build-werror/
# with GCC, as the program is built; the tests are not built here. The clang build of the
# sanitizer stage holds src/ to the same rule.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-werror -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAM_BUILD_TESTS=OFF -DAM_WERROR=ON >/dev/null
cmake --build build-werror -j"$(nproc)"
