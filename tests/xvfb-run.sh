#!/usr/bin/env bash
# Runs a command on a private Xvfb (and, with --wm, under openbox), with XDG_CONFIG_HOME,
# XDG_RUNTIME_DIR and HOME in a fresh temporary directory, so no test touches the user's own
# display, settings or files.
# Usage: xvfb-run.sh [--wm] [--size WxHxD] [--dpi N] [--second-screen WxHxD] command [args...]
# --second-screen adds a screen 1 and runs the command (and openbox) on it; --dpi sets the
# screen's dots per inch (Qt scales by it).
set -euo pipefail
wm=0
size=1280x800x24
dpi=""
second=""
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=1; shift ;;
    --size) size=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --second-screen) second=$2; shift 2 ;;
    *) break ;;
    esac
done
tmp=$(mktemp -d)
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
exec 3<> "$tmp/displayfd"
screens=(-screen 0 "$size")
[ -n "$second" ] && screens+=(-screen 1 "$second")
[ -n "$dpi" ] && screens+=(-dpi "$dpi")
Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 200); do
    display=$(head -n1 "$tmp/displayfd" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.05
done
[ -n "$display" ] || { echo "Xvfb did not start:"; cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=":$display"
[ -n "$second" ] && DISPLAY=":$display.1"
mkdir -p "$tmp/home" "$tmp/config" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
# Nor the user's session bus, where the launcher would show its notifications.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
if [ "$wm" = 1 ]; then
    openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
fi
"$@"
