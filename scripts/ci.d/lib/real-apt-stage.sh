# Sourced by the stages that run a test program against the real APT with a local repository
# of throwaway packages (41, 42, 43): root, the system lock, a folder for the test's files and
# the web server the test starts in it, and the program's run with the lock left out.
. scripts/ci.d/lib/system-lock.sh
build="${AM_BUILD_DIR:-build}"

# begin_real_apt_stage <stage> <why>: fails without root, holds the lock, makes $work.
begin_real_apt_stage() {
  needs_root "$1" "$2"
  hold_system_lock
  work="$(mktemp -d)"
}

# stop_test_servers: the repositories' web servers the test started under $work.
stop_test_servers() {
  local pidfile
  for pidfile in "$work"/*/nginx.pid; do
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
  done
}

# run_real_apt_test <program> <timeout in ms>: built, then run without the lock's descriptor,
# so that a server the test leaves behind does not keep the lock.
run_real_apt_test() {
  cmake --build "$build" --target "$1" -j"$(nproc)"
  TMPDIR="$work" QTEST_FUNCTION_TIMEOUT="$2" QT_QPA_PLATFORM=offscreen "$build/tests/$1" 9>&-
}
