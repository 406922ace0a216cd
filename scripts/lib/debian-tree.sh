# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that check the project in a fresh Debian 12 tree.

# debian_mirror: the Debian mirror that this machine's APT sources name (deb822 or one-line form).
debian_mirror() {
    local mirror=""
    mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null \
        | grep -v -- 'security' | head -n1 || true)
    [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
    printf '%s\n' "$mirror"
}

# need_debootstrap: installs debootstrap on this machine when it is missing.
need_debootstrap() {
    command -v debootstrap >/dev/null && return 0
    echo "Installing: debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null \
        || { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null; } \
        || { echo "FAIL: debootstrap could not be installed (apt-get install debootstrap)" >&2; return 1; }
}

# make_tree VARIANT DIR LOG: a fresh bookworm tree in DIR from the mirror of the APT sources.
make_tree() {
    local variant=$1 tree=$2 log=$3 mirror
    mirror=$(debian_mirror)
    if [ -z "$mirror" ]; then
        echo "FAIL: no Debian mirror in /etc/apt/sources.list or /etc/apt/sources.list.d: a fresh tree cannot be made" >&2
        return 1
    fi
    echo "-- debootstrap --variant=$variant bookworm from $mirror"
    if ! debootstrap --variant="$variant" bookworm "$tree" "$mirror" >"$log" 2>&1; then
        tail -n 20 "$log" >&2
        echo "FAIL: debootstrap could not make a Debian 12 tree from $mirror (log: $log)" >&2
        return 1
    fi
    cp /etc/resolv.conf "$tree/etc/resolv.conf"
}

# copy_checkout DEST: the work tree as it stands, without build folders and the repository.
copy_checkout() {
    mkdir -p "$1"
    tar -C . --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$1" -xf -
}

# remove_tree DIR: removes a tree whose mounts lived in a namespace that has ended.
remove_tree() {
    local tree=$1
    [ -d "$tree" ] || return 0
    if findmnt -rn -o TARGET | grep -q "^$tree/"; then
        echo "not removing $tree: something is still mounted in it" >&2
        return 1
    fi
    rm -rf --one-file-system "$tree"
}
