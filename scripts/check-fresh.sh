#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the README's set-up commands as a newcomer would: in a fresh, minimal Debian 12 tree
# (debootstrap --variant=minbase) that has nothing but Debian's base system, the work tree copied
# in. Whatever scripts/setup.sh forgets to install fails here, however well set up this machine is.
#
# Usage (as root):
#   scripts/check-fresh.sh          scripts/test.sh in the tree: the whole suite and every stage
#   scripts/check-fresh.sh --run    scripts/run.sh in the tree, under Xvfb: the window must appear
# Options: --keep leaves the tree in build-fresh/ for a look (chroot build-fresh/tree).
#
# The tree gets nothing from this machine but the work tree, the APT sources and resolv.conf. It is
# the root of a mount and PID namespace of this command alone, with /proc, /sys and /dev mounted and a
# fresh tmpfs on /tmp and /run, so nothing stays mounted or running after it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/debian-tree.sh

mode=test
keep=false
for arg in "$@"; do
    case $arg in
        --run) mode=run ;;
        --keep) keep=true ;;
        *) echo "usage: $0 [--run] [--keep]" >&2; exit 2 ;;
    esac
done
[ "$(id -u)" = 0 ] || { echo "run as root (debootstrap, chroot, mounts)" >&2; exit 1; }
command -v unshare >/dev/null || { echo "missing: unshare (util-linux)" >&2; exit 1; }
need_debootstrap

work=$PWD/build-fresh
tree=$work/tree
mkdir -p "$work"
remove_tree "$tree"
if [ "$keep" != true ]; then trap 'remove_tree "$tree" || true' EXIT; fi

start=$SECONDS
make_tree minbase "$tree" "$work/debootstrap.log"
# The APT sources as APT reads them here; files it skips (*.disabled, *.save) stay behind.
rm -f "$tree/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [ -e "$f" ]; then cp "$f" "$tree$f"; fi
done
copy_checkout "$tree/src/zelk-app-manager"
echo "== fresh tree: $((SECONDS - start))s"

# The command run inside: the README's, as root in a login-less shell of the new system.
case $mode in
    test) inner='exec bash scripts/test.sh' ;;
    run) inner='exec bash scripts/lib/run-in-xvfb.sh' ;;
esac
env_keep=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb)
for name in CI AM_FUZZ_SECONDS; do
    [ -n "${!name:-}" ] && env_keep+=("$name=${!name}")
done

set +e
unshare --mount --pid --fork --propagation private bash -euc '
    tree=$1; shift
    # The tree becomes the namespace'"'"'s root (pivot_root, not chroot), as on a machine of its own:
    # a process in a chroot may not make user namespaces, which some tests do.
    mount --bind "$tree" "$tree"
    mount -t proc proc "$tree/proc"
    mount --rbind /sys "$tree/sys"
    mount --rbind /dev "$tree/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$tree/tmp"
    mount -t tmpfs -o mode=755 tmpfs "$tree/run"
    mkdir -p "$tree/run/lock" "$tree/.host"
    cd "$tree"
    pivot_root . .host
    umount -l /.host
    rmdir /.host
    exec /usr/bin/env -i "$@"
' fresh "$tree" "${env_keep[@]}" bash -c "cd /src/zelk-app-manager && $inner"
code=$?
set -e
if [ "$mode" = run ] && [ -e "$tree/src/zelk-app-manager/build/fresh-run.png" ]; then
    cp "$tree/src/zelk-app-manager/build/fresh-run.png" "$work/run-window.png"
    echo "the window as it appeared: $work/run-window.png"
fi
if [ "$code" = 0 ]; then
    echo "== fresh tree ($mode): passed in $((SECONDS - start))s"
else
    echo "== FAILED in the fresh tree ($mode), exit code $code, after $((SECONDS - start))s" >&2
fi
exit "$code"
