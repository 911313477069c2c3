#!/usr/bin/env bash
# Makes a fresh Wine prefix for one run of the Windows tests, which then share it: wineboot
# once, without the .NET and HTML engines whose installers would wait for a click.
# Usage: wine-prefix.sh PREFIX
set -euo pipefail
prefix=$1
wineserver_of() { WINEPREFIX=$prefix wineserver "$@" 2>/dev/null || true; }
[ -d "$prefix" ] && wineserver_of -k
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="" \
    wineboot -i >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
wineserver_of -w
[ -f "$prefix/system.reg" ] || { echo "wineboot made no prefix:"; cat "$prefix.log"; exit 1; }
