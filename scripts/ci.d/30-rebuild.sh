#!/usr/bin/env bash
# Package operations on the real system, as root: a throwaway package installed with dpkg,
# rebuilt by the package builder as nobody, checked entry by entry and reinstalled; a
# Multi-Arch "same" package of the machine rebuilt and compared with dpkg-repack's; a
# package with files only root may read, which fails as nobody and builds whole through
# pkexec's stand-in; a package left unpacked, which is refused; removals through the
# privileged-command seam. The program purges what it installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${AM_BUILD_DIR:-build}"
. scripts/ci.d/lib/system-lock.sh
needs_root 30-rebuild "it installs and removes throwaway packages"
hold_system_lock
cmake --build "$build" --target tst_operations_system -j"$(nproc)"
"$build/tests/tst_operations_system"
