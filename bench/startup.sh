#!/usr/bin/env bash
# Start-up time of tavorin against the smallest Qt Widgets program: milliseconds from the start
# of the process until its first top-level window is mapped, on a private Xvfb with a session
# bus of its own, the programs taking turns, with the median of each and the ratio.
#
# Usage: bench/startup.sh [--wm] [--label] [--runs N] [BUILD_DIR]
#   BUILD_DIR  a build with -DTAVORIN_BENCH=ON (default: build-bench beside bench/)
#   --runs N   runs of each program (default 20), after one unmeasured warm-up run each
#   --wm       under openbox instead of a bare X server
#   --label    also time a window with one label (fonts and accessibility, nothing else)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/session.sh"
runs=20
wm=()
label=()
build=""
inner=0
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=(--wm); shift ;;
    --label) label=(--label); shift ;;
    --runs) runs=$2; shift 2 ;;
    --inner) inner=1; shift ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) build=$1; shift ;;
    esac
done
build=$(cd "${build:-$here/../build-bench}" && pwd)

if [ "$inner" = 0 ]; then
    for f in tavorin bench/minimal_window bench/label_window bench/time_to_map; do
        [ -x "$build/$f" ] || { echo "missing $build/$f: build with -DTAVORIN_BENCH=ON" >&2; exit 1; }
    done
    bench_on_display "$0" "${wm[@]}" "${label[@]}" --runs "$runs" "$build"
fi

# From here on: on the private display.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_program_dir "$build" "$work"

names=(tavorin minimal_window)
commands=("$work/prog/tavorin" "$build/bench/minimal_window")
if [ ${#label[@]} -gt 0 ]; then
    names+=(label_window)
    commands+=("$build/bench/label_window")
fi
measure() { "$build/bench/time_to_map" --timeout 30 "${commands[$1]}"; }

if [ ${#wm[@]} -gt 0 ]; then
    echo "display $DISPLAY under openbox, session bus, $runs runs each"
else
    echo "display $DISPLAY without a window manager, session bus, $runs runs each"
fi
bench_by_turns "$runs" "$work" "${names[@]}"

declare -A median
for name in "${names[@]}"; do
    read -r med low high < <(bench_stats <"$work/$name.txt")
    median[$name]=$med
    printf '%-15s median %8.2f ms  (min %.2f, max %.2f)\n' "$name" "$med" "$low" "$high"
done
# Tavorin's single-instance check pauses for one second before the window can appear; what
# tavorin takes beside that pause is the figure to compare.
pause=1000
awk -v a="${median[tavorin]}" -v p="$pause" \
    'BEGIN { printf "tavorin without its %d ms pause: %.2f ms\n", p, a - p }'
for name in "${names[@]:1}"; do
    awk -v a="${median[tavorin]}" -v b="${median[$name]}" -v n="$name" -v p="$pause" \
        'BEGIN { printf "ratio tavorin / %s: %.2f, without the pause: %.2f\n", n, a / b, (a - p) / b }'
done
