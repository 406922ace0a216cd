#!/usr/bin/env bash
# Fuzzing: one libFuzzer target per reader of outside input (control paragraphs and records,
# source lists, compressed lists, installed-file lists, desktop entries, a download server's
# redirect and length headers), built with clang under ASan and UBSan in build-fuzz/, each run for a bounded time from the test fixtures as seed corpus.
# A crash, a leak or undefined behaviour fails the stage. AM_FUZZ_SECONDS sets the time.
set -euo pipefail
cd "$(dirname "$0")/../.."

for tool in clang clang++; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing tool: $tool (package clang, see scripts/setup.sh)" >&2
    exit 1
  fi
done

seconds="${AM_FUZZ_SECONDS:-20}"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DAM_BUILD_TESTS=OFF -DAM_BUILD_FUZZERS=ON >/dev/null
cmake --build build-fuzz --target fuzzers -j"$(nproc)"

data=tests/data/readers
run() {
  local name="$1"; shift
  local corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "-- fuzz_$name for ${seconds}s"
  # New inputs go to the first folder; the fixtures are only read.
  "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "$@" 2>"build-fuzz/fuzz_$name.log" \
    || { tail -n 60 "build-fuzz/fuzz_$name.log" >&2; exit 1; }
  grep -E '^stat::number_of_executed_units|^Done' "build-fuzz/fuzz_$name.log" || true
}
# The readers of control data get long inputs, beyond the line bound of the paragraph
# reader, and the field names to build them from.
long=(-max_len=1048576 -dict=fuzz/control.dict)
run controlparagraphs "${long[@]}" "$data/root/var/lib/dpkg" "$data/root/etc/apt"
run controlrecords "${long[@]}" "$data/root/var/lib/dpkg" "$data/root/var/lib/apt/lists"
run sourcelists "${long[@]}" "$data/root/etc/apt"
run decompression -max_len=65536 "$data/compressed"
run installedfiles "$data/root/var/lib/dpkg/info"
run desktopentries "$data/desktop" "$data/root/usr/share/applications" "$data/root/opt"
run downloadrules tests/data/download/redirects
