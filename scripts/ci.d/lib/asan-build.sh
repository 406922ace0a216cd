# Sourced by 15-asan.sh and 20-fuzz.sh: one clang build in build-asan/ under AddressSanitizer
# and UndefinedBehaviorSanitizer serves both, the test suite and the fuzz targets (the libraries
# without widgets compiled with the fuzzer's coverage as well). src/ with -Werror. The second stage
# finds it built.
for tool in clang clang++; do
  if ! command -v "$tool" >/dev/null; then
    echo "$(basename "$0" .sh): FAILED: missing tool $tool (package clang, see scripts/setup.sh)" >&2
    exit 1
  fi
done
asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAM_BUILD_TESTS=ON -DAM_WERROR=ON \
  -DAM_BUILD_EXTRA_PROGRAMS=OFF -DAM_BUILD_FUZZERS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$asan_flags" -DCMAKE_CXX_FLAGS="$asan_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j"$(nproc)"
