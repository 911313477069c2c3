#!/usr/bin/env bash
# tavorin-check.exe under Wine on the example sets and the check's fixture: the findings of
# tests/check/*.expected, as tavorin-check prints them on Linux, but for what Windows does
# otherwise:
#   - a folder and a file name are joined with "\" ("daten\haupt.ini:4: ..."), and lines end in
#     CR LF: compared with "/" and LF;
#   - the fixture's set with a name that is not UTF-8, "b<0xFC>ro.ini", is "büro.ini": Windows
#     names are Unicode, that byte cannot be in one;
#   - Windows has no FIFOs or device files in folders: the fixture's "technik.fifo" and
#     "technik.geraet", and their two findings, do not exist here (so the summary counts two
#     files and two errors less).
# The programs of the entries are stand-ins on the Windows PATH (WINEPATH), with an extension
# of PATHEXT as Windows programs have one; the sets' Unix paths ("/var/log") are found on Wine's
# drive Z:, which is the root, since the check runs in a folder of Z:.
# Usage: check.sh TAVORIN_CHECK_EXE SOURCE_DIR   (through wine-test.sh PREFIX --run)
set -euo pipefail
check=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Runs the check in folder $1 with the stand-ins of folder $2 on PATH, with the arguments after
# them; its output, with "/" between the folders and the name of a finding's file and LF line
# ends, is in $work/out, its exit code in $code.
run_check() {
    local dir=$1 bin=$2
    shift 2
    code=0
    (cd "$dir" && WINEPATH="Z:${bin//\//\\}" wine "$check" "$@") >"$work/raw" 2>/dev/null || code=$?
    tr -d '\r' <"$work/raw" | sed 's#^\([^:]*\)\\#\1/#' >"$work/out"
}
expect() {
    local name=$1 want_code=$2 expected=$3
    if ! diff -u "$expected" "$work/out"; then
        echo "FAILED: $name: the output differs from $expected (- there, + here)"
        status=1
    elif [ "$code" != "$want_code" ]; then
        echo "FAILED: $name: exit code $code, not $want_code"
        status=1
    else
        echo "$name: as on Linux"
    fi
}

# The example sets: their programs are installed, their documents lie on the office's server.
mkdir -p "$work/bin"
for program in libreoffice.exe galculator.exe nm-connection-editor.exe xterm.cmd; do
    : >"$work/bin/$program"
done
run_check "$source" "$work/bin" examples/daten
expect examples 1 "$source/tests/check/examples.expected"

# The fixture, as the Linux test completes it, but for the names Windows cannot have.
cp -r "$source/tests/check/fixture" "$work/fixture"
cp "$work/fixture/daten/technik.ini" "$work/fixture/daten/TECHNIK.ini"
printf '[A]\nRoot=B\xfcro\n0b=Fehlt\n0d=gibt-es-nicht-4711\n' >"$work/fixture/daten/büro.ini"
mkdir -p "$work/fixture-bin"
for program in sh.exe bash.exe; do
    : >"$work/fixture-bin/$program"
done
sed -e 's#^daten/b\xfcro\.ini:#daten/büro.ini:#' -e '/^daten\/technik\.\(fifo\|geraet\):/d' \
    -e 's#(11 Dateien) geprüft: 11 Fehler#(9 Dateien) geprüft: 9 Fehler#' \
    "$source/tests/check/fixture.expected" >"$work/fixture.expected"
run_check "$work/fixture" "$work/fixture-bin" daten
expect fixture 2 "$work/fixture.expected"
exit $status
