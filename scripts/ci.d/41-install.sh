#!/usr/bin/env bash
# Installing a chosen repository version with the real APT, as root: a local repository of
# throwaway packages (zz-app 1.0 and 2.0, zz-lib, zz-file 2.0, zz-filelib) named in
# /etc/apt/sources.list.d; the window installs, is cancelled, upgrades, downgrades, and stops
# when the plan changed, also with an apt.conf.d file of its own (Assume-Yes, quiet) and with a
# held package; it installs package files of zz-file with their dependency, newer and older;
# it repairs an interrupted dpkg (zz-broken; zz-ask left unpacked, whose debconf question the
# window asks) and asks of a changed configuration file (zz-conf);
# it carries out an install, a removal (zz-old) and an upgrade marked together in one run.
# Then runs made with apt-get (an install, a removal, an upgrade) are taken back from the
# history view.
# It changes the system's package database, so it holds the system lock, and puts back
# what it changed even when the test program dies.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/ci.d/lib/real-apt-stage.sh
begin_real_apt_stage 41-install "it installs and removes throwaway packages with apt-get"

# The test's temporary folders, among them the repository's web server with its pid file.
restore() {
  stop_test_servers
  rm -rf "$work"
  rm -f /etc/apt/sources.list.d/zz-install-tests.list /var/lib/apt/lists/127.0.0.1:*_dists_zz-install_*
  rm -f /etc/apt/sources.list.d/zz-undo-tests.list /var/lib/apt/lists/127.0.0.1:*_dists_zz-undo_*
  rm -f /etc/apt/apt.conf.d/99zz-install-tests
  # apt-get keeps the package files it fetched
  rm -f /var/cache/apt/archives/zz-app_*.deb /var/cache/apt/archives/zz-lib_*.deb
  rm -f /var/cache/apt/archives/zz-file_*.deb /var/cache/apt/archives/zz-filelib_*.deb
  rm -f /var/cache/apt/archives/zz-broken_*.deb /var/cache/apt/archives/zz-conf_*.deb /var/cache/apt/archives/zz-ask_*.deb
  apt-mark unhold zz-app zz-lib zz-file zz-filelib >/dev/null 2>&1 || true
  # a zz-broken left half-configured is purged with its failing postinst, which purge does not run
  dpkg --purge zz-app zz-lib zz-file zz-filelib zz-broken zz-conf zz-ask zz-plugin zz-base zz-old >/dev/null 2>&1 || true
  rm -f /etc/zz-conf.conf /etc/zz-conf.conf.dpkg-* /etc/dpkg/dpkg.cfg.d/zz-install-tests
  rm -f /var/cache/apt/archives/zz-base_*.deb /var/cache/apt/archives/zz-plugin_*.deb
}
trap restore EXIT
trap "exit 1" INT TERM

run_real_apt_test tst_install_system 900000
run_real_apt_test tst_undo_system 900000
