#!/usr/bin/env bash
# Upgrading with the real APT, as root: two local repositories of throwaway packages (one a
# suite named like a security archive) offer newer versions of installed ones; the window lists
# them as apt list --upgradable does, upgrades one chosen, is stopped when a version comes out
# between the plan and the run (also with an apt.conf.d file of its own: Assume-Yes, quiet), and
# upgrades all, a held package staying as it is. APT reads these repositories alone.
# It changes the system's package database, so it holds the system lock, and puts back what it
# changed even when the test program dies.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/ci.d/lib/real-apt-stage.sh
begin_real_apt_stage 42-updates "it installs, upgrades and removes throwaway packages with apt-get"

throwaways=(zz-app zz-held zz-sec zz-needs zz-old zz-newdep)
restore() {
  stop_test_servers
  rm -rf "$work"
  rm -f /var/lib/apt/lists/127.0.0.1:*_dists_zz-updates_* /var/lib/apt/lists/127.0.0.1:*_dists_zz-updates-security_*
  rm -f /etc/apt/apt.conf.d/99zz-updates-tests
  for name in "${throwaways[@]}"; do
    rm -f /var/cache/apt/archives/"${name}"_*.deb
  done
  apt-mark unhold "${throwaways[@]}" >/dev/null 2>&1 || true
  dpkg --purge "${throwaways[@]}" >/dev/null 2>&1 || true
  rm -f /var/cache/apt/pkgcache.bin /var/cache/apt/srcpkgcache.bin
}
trap restore EXIT
trap "exit 1" INT TERM

run_real_apt_test tst_updates_system 900000
