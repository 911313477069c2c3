#!/usr/bin/env bash
# scripts/build-windows takes Qt for MinGW from QT_MINGW_PREFIX, else unpacks the archive
# from ../shared/qt6-mingw/ beside the repository (again only when it changed), and without
# either says so in one line and exits with 77; with Qt it builds and makes the installer. It
# runs on a copy of the scripts, with recording stand-ins for cmake, cpack and the package
# check, so nothing is built or installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
repo=$tmp/repo
mkdir -p "$repo/scripts" "$tmp/bin"
cp "$here/scripts/build-windows" "$here/scripts/setup" "$repo/scripts/"
cat >"$tmp/bin/cmake" <<STUB
#!/bin/sh
printf '%s\n' "\$*" >>"$tmp/cmake.log"
STUB
cat >"$tmp/bin/cpack" <<STUB
#!/bin/sh
printf '%s in %s\n' "\$*" "\$PWD" >>"$tmp/cpack.log"
STUB
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo "install ok installed"
STUB
chmod +x "$tmp/bin/cmake" "$tmp/bin/cpack" "$tmp/bin/dpkg-query"
export PATH="$tmp/bin:$PATH"
fail() { echo "$*"; exit 1; }
run() { status=0; "$repo/scripts/build-windows" "$@" >"$tmp/out" 2>&1 || status=$?; }

# Neither: one line that says what is missing and how to get it, and nothing configured.
run
[ "$status" -eq 77 ] || fail "exit $status without Qt, expected 77: $(cat "$tmp/out")"
[ "$(wc -l <"$tmp/out")" -eq 1 ] || fail "more than one line: $(cat "$tmp/out")"
grep -q 'QT_MINGW_PREFIX' "$tmp/out" && grep -q 'build-qt-mingw.sh' "$tmp/out" ||
    fail "the line names neither QT_MINGW_PREFIX nor the recipe: $(cat "$tmp/out")"
[ ! -e "$tmp/cmake.log" ] || fail "configured without Qt"

# The archive beside the repository: unpacked into the build folder, whose toolchain is used.
mkdir -p "$tmp/qt/qt6-mingw/lib/cmake/Qt6" "$tmp/shared/qt6-mingw"
echo first >"$tmp/qt/qt6-mingw/lib/cmake/Qt6/qt.toolchain.cmake"
archive=$tmp/shared/qt6-mingw/qt6.4.2-mingw-static.tar.xz
tar -C "$tmp/qt" -cJf "$archive" qt6-mingw
run --tests
[ "$status" -eq 0 ] || fail "exit $status with the archive: $(cat "$tmp/out")"
toolchain=$repo/build-windows/qt6-mingw/lib/cmake/Qt6/qt.toolchain.cmake
grep -q -- "-DCMAKE_TOOLCHAIN_FILE=$toolchain " "$tmp/cmake.log" ||
    fail "not configured with the unpacked Qt: $(cat "$tmp/cmake.log")"
grep -q -- '-DTAVORIN_TESTS=ON' "$tmp/cmake.log" || fail "--tests did not turn the tests on"
grep -q -- "--build $repo/build-windows" "$tmp/cmake.log" || fail "nothing built"
grep -qx -- "-G NSIS in $repo/build-windows" "$tmp/cpack.log" || fail "no installer made"
grep -q -- '-DTAVORIN_BENCH=OFF' "$tmp/cmake.log" || fail "the benchmark's programs built unasked"
run --tests --bench
grep -q -- '-DTAVORIN_BENCH=ON' "$tmp/cmake.log" || fail "--bench did not build the benchmark's programs"
# Unpacked once: a file put into the unpacked Qt is still there at the next run...
touch "$repo/build-windows/qt6-mingw/kept"
run
[ -e "$repo/build-windows/qt6-mingw/kept" ] || fail "an unchanged archive was unpacked again"
grep -q -- '-DTAVORIN_TESTS=OFF' "$tmp/cmake.log" || fail "the tests stayed on without --tests"
# ... and a changed archive replaces it.
echo second >"$tmp/qt/qt6-mingw/lib/cmake/Qt6/qt.toolchain.cmake"
tar -C "$tmp/qt" -cJf "$archive" qt6-mingw
touch -d '+1 minute' "$archive"
run
[ ! -e "$repo/build-windows/qt6-mingw/kept" ] && grep -q second "$toolchain" ||
    fail "a changed archive was not unpacked again"

# QT_MINGW_PREFIX wins, and a build folder made with another Qt starts afresh.
mkdir -p "$repo/build-windows/CMakeFiles"
echo "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" >"$repo/build-windows/CMakeCache.txt"
: >"$tmp/cmake.log"
QT_MINGW_PREFIX=$tmp/qt/qt6-mingw run
[ "$status" -eq 0 ] || fail "exit $status with QT_MINGW_PREFIX: $(cat "$tmp/out")"
grep -q -- "-DCMAKE_TOOLCHAIN_FILE=$tmp/qt/qt6-mingw/lib/cmake/Qt6/qt.toolchain.cmake " \
    "$tmp/cmake.log" || fail "QT_MINGW_PREFIX not used: $(cat "$tmp/cmake.log")"
[ ! -e "$repo/build-windows/CMakeCache.txt" ] || fail "the other Qt's cache was kept"
# A folder that holds no Qt for MinGW is refused like none.
QT_MINGW_PREFIX=$tmp run
[ "$status" -eq 77 ] || fail "exit $status for a folder without Qt, expected 77"
echo ok
