#!/bin/sh
# Installs those packages of packages.txt that are missing.
set -eu

packages=$(sed 's/#.*//' "$(dirname "$0")/packages.txt")

if ! command -v apt-get >/dev/null; then
    for tool in clang++ lld-link llvm-ar cmake ninja qemu-system-x86_64 mcopy mkfs.fat; do
        command -v "$tool" >/dev/null && continue
        echo "$tool is missing. Install this system's counterparts of:" $packages >&2
        exit 1
    done
    exit 0
fi

installed=$(dpkg-query --show --showformat='${db:Status-Status} ${Package}\n')
missing=
for package in $packages; do
    echo "$installed" | grep -qxF "installed $package" || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

echo "Installing:$missing"
[ "$(id -u)" = 0 ] && as_root=env || as_root="sudo env"
$as_root apt-get update -qq
$as_root DEBIAN_FRONTEND=noninteractive apt-get install -qq -y --no-install-recommends $missing
