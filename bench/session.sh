# Sourced by the benchmark scripts: the same private display, the same program folder and the
# same turns and medians for every measurement of a start.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Runs the calling script again, with --inner and its arguments, on a private Xvfb (through
# tests/xvfb-run.sh; "--wm" as the first argument runs openbox there) with a session bus of its
# own. A desktop session always has a bus. Without one, Qt's accessibility bridge tries to
# launch a bus, which takes longer than connecting to one, and it does so in tavorin before the
# window is mapped, in a window without text only after. The bus daemon's complaint about its
# file limit is of no interest here.
bench_on_display() {
    local script=$1
    shift
    local wm=()
    if [ "${1:-}" = --wm ]; then
        wm=(--wm)
    fi
    command -v dbus-run-session >/dev/null ||
        { echo "missing dbus-run-session: install dbus-daemon" >&2; exit 1; }
    exec "$bench_dir/../tests/xvfb-run.sh" "${wm[@]}" dbus-run-session -- "$script" --inner "$@" \
        2> >(grep -v --line-buffered 'Failed to set fd limit' >&2)
}

# Makes DIR/prog with the build's tavorin (or the program file PROGRAM), the build's session
# module and the example set beside it, where the program looks for them. The copies are synced
# to the disk: until then their pages are dirty in the page cache, and smaps counts them as the
# private dirty memory of the process that maps them, which made a program copied just now look
# about 480 KiB larger than it is.
bench_program_dir() {
    local build=$1 dir=$2 program=${3:-$1/tavorin}
    mkdir -p "$dir/prog"
    cp "$program" "$dir/prog/tavorin"
    cp -r "$build/module" "$dir/prog/module"
    cp -r "$bench_dir/../examples/daten" "$dir/prog/daten"
    sync "$dir/prog/tavorin" "$dir/prog/module/tavorin-session.so"
}

# Starts each program of NAMES by turns, RUNS times after one unmeasured warm-up start each
# (which pays for reading the files from disk): `measure I` (the caller's) starts the I-th and
# prints its milliseconds. Prints every run; the times of NAME go to WORK/NAME.txt.
bench_by_turns() {
    local runs=$1 work=$2
    shift 2
    local names=("$@") i run ms line
    for i in "${!names[@]}"; do
        measure "$i" >/dev/null
    done
    for run in $(seq 1 "$runs"); do
        line=$(printf 'run %2d' "$run")
        for i in "${!names[@]}"; do
            ms=$(measure "$i")
            echo "$ms" >>"$work/${names[$i]}.txt"
            line+=$(printf '  %s %8.2f ms' "${names[$i]}" "$ms")
        done
        echo "$line"
    done
}

# Median, lowest and highest of the numbers on standard input, one a line.
bench_stats() {
    sort -g | awk '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.2f %.2f %.2f\n", m, v[1], v[NR] }'
}
