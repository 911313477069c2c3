#!/usr/bin/env bash
# scripts/start configures the shared build/ folder: it must set no cache option there (a
# TAVORIN_TESTS=OFF left behind made later builds of build/ skip the tests). cmake and the
# package check are recording stand-ins, so nothing is built or installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
cat >"$tmp/bin/cmake" <<STUB
#!/bin/sh
printf '%s\n' "\$*" >>"$tmp/cmake.log"
STUB
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo "install ok installed"
STUB
chmod +x "$tmp/bin/cmake" "$tmp/bin/dpkg-query"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$tmp/bin:$PATH" "$root/scripts/start" \
    >"$tmp/out" 2>&1 || status=$?
cat "$tmp/cmake.log"
# Without a display it stops after building, before it starts anything.
[ "$status" -eq 1 ] || { echo "exit $status, expected 1:"; cat "$tmp/out"; exit 1; }
grep -q -- "-B $root/build" "$tmp/cmake.log" || { echo "build/ was not configured"; exit 1; }
if grep -E -- '(^| )-D' "$tmp/cmake.log"; then
    echo "scripts/start sets a cache option in build/"
    exit 1
fi
