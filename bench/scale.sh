#!/usr/bin/env bash
# Sets far beyond real ones: the time from the start of tavorin until its window is mapped and
# its peak memory until then, and the time and peak memory of tavorin-check on the same sets,
# for a set of 31,200 entries (the size of load_tree_bench's) and one of 1,000,000; then the
# growth from the one to the other as a ratio (32 times the entries: linear growth is 32).
#
# Usage: bench/scale.sh [--runs N] [--sizes "31200 1000000"] [BUILD_DIR]
#   BUILD_DIR  a build with -DTAVORIN_BENCH=ON (default: build-bench beside bench/)
#   --runs N   starts of each program per size (default 5), after one unmeasured warm-up
#   --sizes    entries of the sets; the first is the base of the ratios
#
# A set is three files (tavorin.ini, tavorin.old, tavorin.bak) of 26 folders each, the entries
# spread evenly, German captions and commands of the usual kinds, about 47 bytes an entry. The
# check also gets a file of 1,000,000 folder sections named twice ([A] ... [Z], over and
# over), each a finding of its own.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/session.sh"
runs=5
sizes="31200 1000000"
build=""
inner=0
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --inner) inner=1; shift ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) build=$1; shift ;;
    esac
done
build=$(cd "${build:-$here/../build-bench}" && pwd)

if [ "$inner" = 0 ]; then
    for f in tavorin tavorin-check bench/time_to_map; do
        [ -x "$build/$f" ] || { echo "missing $build/$f: build with -DTAVORIN_BENCH=ON" >&2; exit 1; }
    done
    [ -x /usr/bin/time ] || { echo "missing /usr/bin/time: install time" >&2; exit 1; }
    bench_on_display "$0" --runs "$runs" --sizes "$sizes" "$build"
fi

# From here on: on the private display.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same set for the same number of entries, on every machine (its own random numbers).
make_set() { # DIR ENTRIES
    mkdir -p "$1"
    awk -v dir="$1" -v total="$2" '
    function rnd(n) { seed = (seed * 48271) % 2147483647; return seed % n }
    function pick(list, n) { return list[rnd(n) + 1] }
    function caption(   t) {
        t = pick(nouns, nn)
        if (rnd(3) == 0) t = t " " pick(places, np)
        if (rnd(4) == 0) t = t " " pick(suffixes, ns)
        return t
    }
    BEGIN {
        seed = 20240611
        nn = split("Übersicht Änderungsanträge Öffnungszeiten Lohnabrechnung " \
                   "Straßenverzeichnis Kundenstamm Warenwirtschaft Zeiterfassung Fuhrpark " \
                   "Rechnungsprüfung Angebotsvorlage Lagerbestand Personalakte Reisekosten " \
                   "Urlaubsplanung Telefonliste Gebäudeverwaltung Schlüsselausgabe " \
                   "Qualitätsprüfung Prüfprotokoll Wartungsplan Dienstplan Buchhaltung Mahnwesen " \
                   "Einkauf Verkauf Kassenbuch Überweisungen Kostenstellen Jahresabschluss " \
                   "Terminkalender Besprechungsräume Fernwartung Datensicherung " \
                   "Benutzerverwaltung Störungsmeldung Lieferscheine Gutschriften Fahrtenbuch " \
                   "Bürobedarf Außendienst Großkunden Rücksendungen Inventur Kalkulation " \
                   "Preisliste Ablage Vorlagen", nouns, " ")
        np = split("Köln|München|Werk Süd|Zentrale|Lübeck|Vertrieb|Nürnberg|Düsseldorf|Fürth|" \
                   "Göttingen|Würzburg|Münster|Osnabrück|Gießen|Büro Nord|Halle 3", places, "|")
        ns = split("2019|2020|2021|2022|2023|2024|(alt)|(neu)|Q1|Q2|Q3|Q4|Teil 1|Teil 2|v2|" \
                   "Archiv", suffixes, "|")
        nc = split("libreoffice|xdg-open|/srv/ablage/Telefonliste.pdf|" \
                   "https://intranet.example.de/|?TSC|thunderbird|xterm|/opt/ww/bin/ww", commands, "|")
        npar = split("|||||||--writer|--calc|/h:ts01 /f|/h:ts02 /w:1280|-compose|||||||||||||||||||",
                     params, "|")
        split("tavorin.ini tavorin.old tavorin.bak", names, " ")
        folders = 3 * 26
        for (f = 0; f < 3; ++f) {
            out = dir "/" names[f + 1]
            printf "; Menü für den Skalentest\n" > out
            if (f == 0)
                printf "[Config]\nTitle=Skalentest\nWidth=150\nfade=0\ntsbox=1\n\n" > out
            for (s = 0; s < 26; ++s) {
                k = f * 26 + s
                count = int(total / folders) + (k < total % folders ? 1 : 0)
                printf "[%c]\nRoot=%s\n", 65 + s, caption() > out
                if (rnd(4) == 0)
                    printf "expand=1\n" > out
                for (n = 0; n < count; ++n) {
                    printf "%db=%s\n%dd=%s\n", n, caption(), n, pick(commands, nc) > out
                    p = pick(params, npar)
                    if (p != "")
                        printf "%dp=%s\n", n, p > out
                    if (rnd(10) == 0)
                        printf "%ddc=1\n", n > out
                }
            }
            close(out)
        }
    }'
}

# One set of 1,000,000 folder sections for the check alone: the launcher shows the first 26.
make_folders() { # DIR FOLDERS
    mkdir -p "$1"
    awk -v total="$2" 'BEGIN {
        for (i = 0; i < total; ++i)
            printf "[%c]\nRoot=Ordner %d\n0b=Eintrag\n0d=xterm\n", 65 + i % 26, i
    }' >"$1/ordner.ini"
}

first=""
declare -A median
for size in $sizes; do
    dir="$work/$size"
    mkdir -p "$dir/prog"
    cp "$build/tavorin" "$build/tavorin-check" "$dir/prog/"
    sync "$dir/prog/tavorin" "$dir/prog/tavorin-check"
    make_set "$dir/prog/daten" "$size"
    bytes=$(cat "$dir"/prog/daten/* | wc -c)
    echo "set of $size entries: $((bytes / 1024)) KiB in 3 files; $runs runs each"
    # Warm-up: the first start pays for reading the libraries and the set from disk.
    "$build/bench/time_to_map" --timeout 300 "$dir/prog/tavorin" >/dev/null
    "$dir/prog/tavorin-check" --quiet >/dev/null 2>&1 || true
    : >"$dir/map.txt"
    : >"$dir/check.txt"
    for run in $(seq 1 "$runs"); do
        read -r ms kib < <("$build/bench/time_to_map" --timeout 300 --peak "$dir/prog/tavorin")
        echo "$ms $kib" >>"$dir/map.txt"
        /usr/bin/time -f '%e %M' -o "$dir/time.txt" "$dir/prog/tavorin-check" >/dev/null 2>&1 ||
            true
        # The last line: a failing status is reported in a line before it.
        read -r s ckib < <(tail -n 1 "$dir/time.txt")
        echo "$s $ckib" >>"$dir/check.txt"
        printf 'run %2d  window %9.2f ms %8d KiB   check %7.2f s %8d KiB\n' \
            "$run" "$ms" "$kib" "$s" "$ckib"
    done
    read -r m lo hi < <(cut -d' ' -f1 "$dir/map.txt" | bench_stats)
    median[$size.map]=$m
    printf '  window: median %.2f ms (min %.2f, max %.2f), %.2f ms beside the 1000 ms pause\n' \
        "$m" "$lo" "$hi" "$(awk -v m="$m" 'BEGIN { print m - 1000 }')"
    read -r m lo hi < <(cut -d' ' -f2 "$dir/map.txt" | bench_stats)
    median[$size.mapkib]=$m
    printf '          peak memory median %.0f KiB (min %.0f, max %.0f)\n' "$m" "$lo" "$hi"
    read -r m lo hi < <(cut -d' ' -f1 "$dir/check.txt" | bench_stats)
    median[$size.check]=$m
    printf '  check:  median %.2f s (min %.2f, max %.2f)\n' "$m" "$lo" "$hi"
    read -r m lo hi < <(cut -d' ' -f2 "$dir/check.txt" | bench_stats)
    median[$size.checkkib]=$m
    printf '          peak memory median %.0f KiB (min %.0f, max %.0f)\n' "$m" "$lo" "$hi"
    rm -rf "$dir/prog/daten"
    if [ -z "$first" ]; then
        first=$size
    else
        awk -v a="${median[$size.map]}" -v b="${median[$first.map]}" \
            -v c="${median[$size.check]}" -v d="${median[$first.check]}" \
            -v e="${median[$size.mapkib]}" -v f="${median[$first.mapkib]}" \
            -v g="${median[$size.checkkib]}" -v h="${median[$first.checkkib]}" \
            -v n="$size" -v o="$first" 'BEGIN {
            printf "growth from %d to %d entries (%.1f times the entries):\n", o, n, n / o
            printf "  window %.1f times the time beside the pause, %.1f times the memory\n",
                (a - 1000) / (b - 1000), e / f
            printf "  check  %.1f times the time, %.1f times the memory\n", c / d, g / h
        }'
    fi
done

# The check on 1,000,000 folder sections: a million findings, each printed.
dir="$work/ordner"
mkdir -p "$dir/prog"
cp "$build/tavorin-check" "$dir/prog/"
make_folders "$dir/prog/daten" 1000000
: >"$dir/check.txt"
for run in $(seq 1 "$runs"); do
    /usr/bin/time -f '%e %M' -o "$dir/time.txt" "$dir/prog/tavorin-check" >/dev/null 2>&1 || true
    tail -n 1 "$dir/time.txt" >>"$dir/check.txt"
done
read -r m lo hi < <(cut -d' ' -f1 "$dir/check.txt" | bench_stats)
printf 'check of 1,000,000 folder sections: median %.2f s (min %.2f, max %.2f)\n' "$m" "$lo" "$hi"
read -r m lo hi < <(cut -d' ' -f2 "$dir/check.txt" | bench_stats)
printf '  peak memory median %.0f KiB (min %.0f, max %.0f)\n' "$m" "$lo" "$hi"
