# Sourced by the stages that change the system's package database (30, 40–43, 90).

# needs_root <stage> <why>: a stage that cannot run without root fails instead of passing.
needs_root() {
  if [ "$(id -u)" != 0 ]; then
    echo "$1: FAILED: needs root ($2)" >&2
    exit 1
  fi
}

# hold_system_lock: the database is shared with the other stages and with people, so the
# stage holds the system lock on descriptor 9 until it ends, unless its caller holds it
# already and says so (ZELK_SYSTEM_LOCKED=1). A wait for someone else's hold is told, so that
# the stage's time can be read without it.
hold_system_lock() {
  if [ -z "${ZELK_SYSTEM_LOCKED:-}" ]; then
    exec 9>/tmp/zelk-system.lock
    if ! flock -n 9; then
      local start=$SECONDS
      flock 9
      echo "$(basename "$0" .sh): waited $((SECONDS - start))s for the system lock"
    fi
  fi
}
