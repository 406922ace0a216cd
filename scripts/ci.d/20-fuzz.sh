#!/usr/bin/env bash
# Fuzzing: one libFuzzer target per reader of outside input (control paragraphs and records,
# source lists, compressed lists, installed-file lists, desktop entries, a download server's
# redirect and length headers, package files), built with clang under ASan and UBSan in build-asan/ (the
# sanitizer stage's build, scripts/ci.d/lib/asan-build.sh), each run for a bounded time from
# the test fixtures as seed corpus. A crash, a leak or undefined behaviour fails the stage.
# AM_FUZZ_SECONDS sets the time. A target runs in one process on one core, so as many run at
# once as there are cores; each prints its summary when all have ended.
set -euo pipefail
cd "$(dirname "$0")/../.."

. scripts/ci.d/lib/asan-build.sh

seconds="${AM_FUZZ_SECONDS:-20}"
data=tests/data/readers
names=()
pids=()
declare -A status=()
# Waits for the oldest running target (all run equally long) and keeps its exit status.
finished() {
  local code=0
  wait "${pids[0]}" || code=$?
  status[${names[${#names[@]} - ${#pids[@]}]}]=$code
  pids=("${pids[@]:1}")
}
run() {
  local name="$1"; shift
  local corpus="build-asan/corpus/$name"
  mkdir -p "$corpus"
  if [ "${#pids[@]}" -ge "$(nproc)" ]; then finished; fi
  names+=("$name")
  # New inputs go to the first folder; the fixtures are only read.
  "build-asan/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "$@" >"build-asan/fuzz_$name.log" 2>&1 &
  pids+=($!)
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
run debfile -max_len=65536 "$data/debfile"
while [ "${#pids[@]}" -gt 0 ]; do finished; done

failed=0
for name in "${names[@]}"; do
  log="build-asan/fuzz_$name.log"
  echo "-- fuzz_$name for ${seconds}s"
  if [ "${status[$name]}" != 0 ]; then
    tail -n 60 "$log" >&2
    failed=1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$log" || true
done
[ "$failed" = 0 ] || { echo "20-fuzz: FAILED" >&2; exit 1; }
