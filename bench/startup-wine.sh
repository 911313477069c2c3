#!/usr/bin/env bash
# Start-up of tavorin.exe under Wine against a Qt window with one label built from the same
# static Qt (label_window.exe): milliseconds from the start of `wine` until the program's first
# top-level window is mapped, on a private Xvfb, in a Wine prefix of the benchmark's own, the
# programs taking turns, with the median of each, the ratio with and without tavorin's
# one-second pause, and the size of each program file.
#
# Usage: bench/startup-wine.sh [--wm] [--runs N] [WINDOWS_BUILD [LINUX_BUILD]]
#   WINDOWS_BUILD  made by scripts/build-windows --bench (default: build-windows beside bench/)
#   LINUX_BUILD    a build with -DTAVORIN_BENCH=ON, for bench/time_to_map (default: build-bench)
#   --runs N       runs of each program (default 20), after one unmeasured warm-up run each
#   --wm           under openbox instead of a bare X server
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/session.sh"
runs=20
wm=()
builds=()
inner=0
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=(--wm); shift ;;
    --runs) runs=$2; shift 2 ;;
    --inner) inner=1; shift ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) builds+=("$1"); shift ;;
    esac
done
windows=$(cd "${builds[0]:-$here/../build-windows}" && pwd)
linux=$(cd "${builds[1]:-$here/../build-bench}" && pwd)

if [ "$inner" = 0 ]; then
    for f in "$windows/tavorin.exe" "$windows/bench/label_window.exe"; do
        [ -f "$f" ] || { echo "missing $f: scripts/build-windows --bench" >&2; exit 1; }
    done
    [ -x "$linux/bench/time_to_map" ] ||
        { echo "missing $linux/bench/time_to_map: build with -DTAVORIN_BENCH=ON" >&2; exit 1; }
    exec "$here/../tests/xvfb-run.sh" "${wm[@]}" "$0" --inner "${wm[@]}" --runs "$runs" \
        "$windows" "$linux"
fi

# From here on: on the private display.
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$here/../tests/win32/wine-prefix.sh" "$WINEPREFIX"
# The Wine server stays up between the starts, as it does on a desktop where Wine runs: no
# start pays for starting it, or for the desktop process it starts with the first window.
wineserver -p
mkdir -p "$work/prog"
cp "$windows/tavorin.exe" "$work/prog/"
cp -r "$here/../examples/daten" "$work/prog/daten"
cp "$windows/bench/label_window.exe" "$work/"

names=(tavorin label_window)
programs=("$work/prog/tavorin.exe" "$work/label_window.exe")
measure() {
    (cd "$(dirname "${programs[$1]}")" &&
        "$linux/bench/time_to_map" --timeout 60 wine "${programs[$1]}")
}

if [ ${#wm[@]} -gt 0 ]; then
    echo "display $DISPLAY under openbox, Wine $(wine --version), $runs runs each"
else
    echo "display $DISPLAY without a window manager, Wine $(wine --version), $runs runs each"
fi
bench_by_turns "$runs" "$work" "${names[@]}"

declare -A median
for name in "${names[@]}"; do
    read -r med low high < <(bench_stats <"$work/$name.txt")
    median[$name]=$med
    printf '%-13s median %8.2f ms  (min %.2f, max %.2f)\n' "$name" "$med" "$low" "$high"
done
# Tavorin's single-instance check pauses for one second before the window can appear; what
# tavorin takes beside that pause is the figure to compare (goal: at most 1.1 times).
pause=1000
awk -v a="${median[tavorin]}" -v b="${median[label_window]}" -v p="$pause" 'BEGIN {
    printf "tavorin without its %d ms pause: %.2f ms\n", p, a - p
    printf "ratio tavorin / label_window: %.2f, without the pause: %.2f\n", a / b, (a - p) / b }'
for f in "$windows/tavorin.exe" "$windows/bench/label_window.exe"; do
    printf '%-17s %10d bytes\n' "$(basename "$f")" "$(stat -c %s "$f")"
done
