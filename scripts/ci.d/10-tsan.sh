#!/usr/bin/env bash
# The test programs that run more than one thread once more, built with ThreadSanitizer in
# build-tsan/. With GCC, as the program is built; the log lines no longer depend on the
# compiler, so clang would do as well.
set -euo pipefail
cd "$(dirname "$0")/../.."
CC=gcc CXX=g++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAM_BUILD_TESTS=ON \
  -DAM_TSAN_QT_SYNC=ON \
  -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
# Races need threads: only the programs that run more than one (label "threads").
cmake --build build-tsan -j"$(nproc)" --target am-threaded-tests
# Qt is not instrumented. Its own memory accesses are left unchecked
# (ignore_noninstrumented_modules); tests/tsan/qtsync.cpp tells TSan about its locks and
# posted events, and tests/tsan/suppressions.txt names the one hand-over left that it cannot.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$PWD/tests/tsan/suppressions.txt"
ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" --timeout 600 -L threads
