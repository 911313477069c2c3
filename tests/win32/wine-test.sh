#!/usr/bin/env bash
# Runs a Windows program under Wine on a display of its own (../xvfb-run.sh), in the Wine prefix
# that wine-prefix.sh made for this run of the tests, and ends every Wine process of the prefix
# before that display goes: the next test starts Wine afresh on its own display.
# Usage: wine-test.sh [--wm] PREFIX program.exe [args...]
#        wine-test.sh [--wm] PREFIX --run command [args...]
#   --wm    under a window manager (openbox), as a user's desktop has one
#   --run   runs a test script instead, which starts Wine itself (WINEPREFIX is set)
set -euo pipefail
wm=()
[ "${1:-}" = "--wm" ] && { wm=(--wm); shift; }
prefix=$1
shift
run=(wine)
[ "${1:-}" = "--run" ] && { run=(); shift; }
[ -f "$prefix/system.reg" ] || {
    echo "wine-test.sh: no Wine prefix in $prefix (the test wine_prefix makes it)" >&2
    exit 1
}
# No menu entries or file associations of the test's programs on the host's desktop.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
exec "$(dirname "$0")/../xvfb-run.sh" "${wm[@]}" bash -c '
    status=0
    "$@" || status=$?
    wineserver -k 2>/dev/null || true
    wineserver -w
    exit $status' wine-test "${run[@]}" "$@"
