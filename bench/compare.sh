#!/usr/bin/env bash
# Start-up of two tavorin program files, compared by alternating starts: every turn starts A, B
# and label_window on the same private display, so that a host whose speed drifts slows all
# three alike. With --displays N, N displays (each with openbox and a session bus) run at once,
# each on two cores of its own, and the medians pool their starts.
#
# Usage: bench/compare.sh [--runs N] [--displays N] PROGRAM_A PROGRAM_B [BUILD_DIR]
#   PROGRAM_A/B   tavorin program files, each started with BUILD_DIR's session module and
#                 examples/daten beside it
#   BUILD_DIR     a build with -DTAVORIN_BENCH=ON (default: build-bench beside bench/)
#   --runs N      turns on each display (default 30), after one unmeasured start of each
#   --displays N  displays at once (default 1); needs 2 N cores
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/session.sh"
runs=30
displays=1
inner=""
args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --displays) displays=$2; shift 2 ;;
    --inner) inner=$2; shift 2 ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) args+=("$1"); shift ;;
    esac
done
[ ${#args[@]} -ge 2 ] || { sed -n '7,7p' "$0" | sed 's/^# //' >&2; exit 2; }
a=$(realpath "${args[0]}")
b=$(realpath "${args[1]}")
build=$(cd "${args[2]:-$here/../build-bench}" && pwd)

# On a private display: the turns, into the folder given with --inner.
if [ -n "$inner" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    bench_program_dir "$build" "$work/a" "$a"
    bench_program_dir "$build" "$work/b" "$b"
    commands=("$work/a/prog/tavorin" "$work/b/prog/tavorin" "$build/bench/label_window")
    measure() { "$build/bench/time_to_map" --timeout 30 "${commands[$1]}"; }
    bench_by_turns "$runs" "$inner" a b label_window >/dev/null
    exit 0
fi

for f in "$a" "$b" "$build/bench/label_window" "$build/bench/time_to_map"; do
    [ -x "$f" ] || { echo "missing $f" >&2; exit 1; }
done
cores=$(nproc)
[ $((2 * displays)) -le "$cores" ] ||
    { echo "$displays displays need $((2 * displays)) cores, this machine has $cores" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq 0 $((displays - 1))); do
    mkdir -p "$out/$i"
    taskset -c "$((2 * i)),$((2 * i + 1))" \
        "$here/../tests/xvfb-run.sh" --wm dbus-run-session -- \
        "$0" --inner "$out/$i" --runs "$runs" "$a" "$b" "$build" \
        2> >(grep -v --line-buffered 'Failed to set fd limit' >&2) &
done
wait

echo "$displays display(s), $runs turns each, openbox and a session bus on each"
declare -A median
for name in a b label_window; do
    read -r med low high < <(cat "$out"/*/"$name.txt" | bench_stats)
    median[$name]=$med
    count=$(cat "$out"/*/"$name.txt" | wc -l)
    printf '%-13s median %8.2f ms  (min %.2f, max %.2f, %d starts)\n' "$name" "$med" "$low" \
        "$high" "$count"
done
# Both tavorins pause one second for the single-instance check before their window can appear.
for name in a b; do
    awk -v t="${median[$name]}" -v l="${median[label_window]}" -v n="$name" \
        'BEGIN { printf "%s without its 1000 ms pause: %.2f ms, ratio to label_window %.3f\n",
                 n, t - 1000, (t - 1000) / l }'
done
for i in $(seq 0 $((displays - 1))); do
    line="display $i:"
    for name in a b label_window; do
        read -r med _ < <(bench_stats <"$out/$i/$name.txt")
        line+=" $name $med"
    done
    echo "$line"
done
