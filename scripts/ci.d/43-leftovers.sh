#!/usr/bin/env bash
# Holds and leftovers with the real APT and dpkg, as root: a local repository of throwaway
# packages (zz-held 1.0 and 2.0, zz-app with zz-lib, zz-leftconf with a configuration file); the
# window holds and releases zz-held, removes zz-app and cleans zz-lib that nothing needs any
# more, and purges what zz-leftconf left. The system's own packages that nothing needs are marked
# as installed by hand meanwhile, so that the one plan for such packages takes only zz-lib.
# It changes the system's package database, so it holds the system lock, and puts back
# what it changed even when the test program dies.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/ci.d/lib/real-apt-stage.sh
begin_real_apt_stage 43-leftovers "it installs, holds and removes throwaway packages with apt-get"

restore() {
  stop_test_servers
  rm -f /etc/apt/sources.list.d/zz-leftovers-tests.list /var/lib/apt/lists/127.0.0.1:*_dists_zz-leftovers_*
  rm -f /var/cache/apt/archives/zz-held_*.deb /var/cache/apt/archives/zz-lib_*.deb \
    /var/cache/apt/archives/zz-app_*.deb /var/cache/apt/archives/zz-leftconf_*.deb
  apt-mark unhold zz-held >/dev/null 2>&1 || true
  dpkg --purge zz-held zz-app zz-lib zz-leftconf >/dev/null 2>&1 || true
  rm -f /etc/zz-leftovers-test.conf
  if [ -s "$work/automatic" ]; then
    xargs apt-mark auto <"$work/automatic" >/dev/null
  fi
  rm -rf "$work"
}
trap restore EXIT
trap "exit 1" INT TERM

# What nothing needs on this system before the test, kept meanwhile and marked so again after.
LC_ALL=C apt-get -s autoremove | sed -n 's/^Remv \([^ ]*\) .*/\1/p' >"$work/automatic"
if [ -s "$work/automatic" ]; then
  xargs apt-mark manual <"$work/automatic" >/dev/null
fi

run_real_apt_test tst_leftovers_system 600000
