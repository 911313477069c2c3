#!/usr/bin/env bash
# Runs a Windows program under Wine on a display of its own (../xvfb-run.sh), in the Wine prefix
# that wine-prefix.sh made for this run of the tests, and ends every Wine process of the prefix
# before that display goes: the next test starts Wine afresh on its own display.
# Usage: wine-test.sh PREFIX program.exe [args...]
set -euo pipefail
prefix=$1
shift
[ -f "$prefix/system.reg" ] || {
    echo "wine-test.sh: no Wine prefix in $prefix (the test wine_prefix makes it)" >&2
    exit 1
}
export WINEPREFIX=$prefix WINEDEBUG=-all
exec "$(dirname "$0")/../xvfb-run.sh" bash -c '
    status=0
    wine "$@" || status=$?
    wineserver -k 2>/dev/null || true
    wineserver -w
    exit $status' wine-test "$@"
