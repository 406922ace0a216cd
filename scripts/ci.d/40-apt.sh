#!/usr/bin/env bash
# Removals through the real APT and dpkg, as root: throwaway packages zz-base, zz-plugin and
# zz-third built with dpkg-deb and installed with dpkg are removed through the window, with a
# stand-in for pkexec that runs its arguments as root, one of them while flock holds dpkg's lock.
# The program purges what it installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${AM_BUILD_DIR:-build}"
. scripts/ci.d/lib/system-lock.sh
needs_root 40-apt "it installs and removes throwaway packages"
hold_system_lock
trap 'dpkg -P zz-base zz-plugin zz-third >/dev/null 2>&1 || true' EXIT
cmake --build "$build" --target tst_apt_system -j"$(nproc)"
"$build/tests/tst_apt_system"
