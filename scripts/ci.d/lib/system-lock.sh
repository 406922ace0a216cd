# Sourced by the stages that change the system's package database (30, 40, 41, 90).

# needs_root <stage> <why>: a stage that cannot run without root fails instead of passing.
needs_root() {
  if [ "$(id -u)" != 0 ]; then
    echo "$1: FAILED: needs root ($2)" >&2
    exit 1
  fi
}

# hold_system_lock: the database is shared with the other stages and with people, so the
# stage holds the system lock on descriptor 9 until it ends, unless its caller holds it
# already and says so (ZELK_SYSTEM_LOCKED=1).
hold_system_lock() {
  if [ -z "${ZELK_SYSTEM_LOCKED:-}" ]; then
    exec 9>/tmp/zelk-system.lock
    flock 9
  fi
}
