#!/usr/bin/env bash
# Private memory after start: tavorin against label_window (one QLabel), each started on a
# private Xvfb with a session bus of its own, read from /proc/PID/smaps_rollup once the first
# window is mapped and the program has settled; the private dirty pages split by where they lie.
#
# Usage: bench/startmem.sh [--wm] [--runs N] [--settle SECONDS] [BUILD_DIR]
#   BUILD_DIR       a build with -DTAVORIN_BENCH=ON (default: build-bench beside bench/)
#   --runs N        starts of each program (default 3)
#   --settle S      seconds to wait after the window is mapped (default 2: tavorin's fade-in)
#   --wm            under openbox instead of a bare X server
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/session.sh"
runs=3
settle=2
wm=()
build=""
inner=0
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=(--wm); shift ;;
    --runs) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --inner) inner=1; shift ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) build=$1; shift ;;
    esac
done
build=$(cd "${build:-$here/../build-bench}" && pwd)

if [ "$inner" = 0 ]; then
    for f in tavorin bench/label_window; do
        [ -x "$build/$f" ] || { echo "missing $build/$f: build with -DTAVORIN_BENCH=ON" >&2; exit 1; }
    done
    command -v xdotool >/dev/null || { echo "missing xdotool" >&2; exit 1; }
    # The same conditions as startup.sh.
    bench_on_display "$0" "${wm[@]}" --runs "$runs" --settle "$settle" "$build"
fi

# From here on: on the private display.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_program_dir "$build" "$work"

names=(tavorin label_window)
commands=("$work/prog/tavorin" "$build/bench/label_window")

# Private dirty KiB of a process: the total, then by place: the program file's own mappings
# (relocated data, objects built at start), the heap, other anonymous memory, the shared
# libraries' mappings, the rest (stacks, vdso).
measure() {
    local cmd=$1 pid
    "$cmd" </dev/null >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep "$settle"
    local total
    total=$(awk '/^Private_Dirty:/ { print $2 }' "/proc/$pid/smaps_rollup")
    local exe
    exe=$(readlink "/proc/$pid/exe")
    awk -v exe="$exe" -v total="$total" '
        /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : ""; next }
        /^Private_Dirty:/ {
            if (name == exe) own += $2
            else if (name == "[heap]") heap += $2
            else if (name == "") anon += $2
            else if (name ~ /^\//) libs += $2
            else rest += $2
        }
        END { printf "%d %d %d %d %d %d\n", total, own, heap, anon, libs, rest }' \
        "/proc/$pid/smaps"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

echo "display $DISPLAY${wm:+ under openbox}, session bus, $runs runs each, ${settle} s after the map"
printf '%-13s %9s %9s %9s %9s %9s %9s\n' program total own-file heap anon libs rest
for run in $(seq 1 "$runs"); do
    for i in "${!names[@]}"; do
        read -r total own heap anon libs rest < <(measure "${commands[$i]}")
        echo "$total" >>"$work/${names[$i]}.txt"
        printf '%-13s %9d %9d %9d %9d %9d %9d\n' "${names[$i]}" "$total" "$own" "$heap" "$anon" \
            "$libs" "$rest"
    done
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
a=$(median "$work/tavorin.txt")
b=$(median "$work/label_window.txt")
awk -v a="$a" -v b="$b" 'BEGIN { printf "private dirty, median: tavorin %d KiB, label_window %d KiB, ratio %.2f\n", a, b, a / b }'
