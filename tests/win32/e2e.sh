#!/usr/bin/env bash
# tavorin.exe under Wine as a user meets it, one flow per run: started from a program folder of
# its own (with an umlaut and a blank in its name), driven with xdotool on the test's display
# under a window manager, and looked at from outside: its windows, the programs it started (a
# recording helper), Wine's registry, the texts of its message boxes (Ctrl+C copies them).
# Usage: e2e.sh FLOW BUILD_DIR VERSION_TEXT   (through wine-test.sh --wm PREFIX --run)
#   window    the window docked at the right with the example tree; a screenshot in BUILD_DIR
#   entry     a click on an entry starts its program with the parameters
#   session   a ?TSC entry and the host box: the connection file, mstsc.exe of system32 on it
#   second    the second start shows the refusal and ends, the first runs on
#   settings  settings and host history in the registry after the close, back at the next start
#   version   the version dialog shows the program file's version resource (VERSION_TEXT)
set -euo pipefail
flow=$1
build=$2
version_text=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e-lib.sh"

work=$(mktemp -d)
prog="$work/Prüf Ordner"
mstsc="$WINEPREFIX/drive_c/windows/system32/mstsc.exe"
cleanup() {
    rm -f "$mstsc"
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$prog/daten"
cp "$build/tavorin.exe" "$prog/"
# Each start of the helper adds its program file and arguments to this file.
export TAVORIN_RECORD
TAVORIN_RECORD=$(windows_path "$work/starts.txt")
# Each flow begins as a user who has never started the launcher.
wine reg delete 'HKCU\Software\Quibex\Tavorin' /f >/dev/null 2>&1 || true

# A set of the test's own: one folder, opened, with the entries given, and the TS box.
write_set() {
    {
        printf '[Config]\r\nTitle=Wine-Test\r\nfade=0\r\ntsbox=1\r\n'
        printf '[A]\r\nRoot=Ordner\r\nexpand=1\r\n'
        printf '%s\r\n' "$@"
    } >"$prog/daten/tavorin.ini"
}

case $flow in
window)
    cp "$here/../../examples/daten/"*.ini "$prog/daten/"
    start_tavorin
    main=$(window_of "$pid" " (Start-Menü Büro)") || fail "no window of tavorin.exe"
    # Docked at the right edge of the screen (the work area: openbox reserves none), from the
    # top, as tall as the screen less 30 pixels. Qt places what Windows 10 shows of a window:
    # its resize borders are invisible there and may lie beyond the screen's edge. Under Wine
    # the window manager draws caption and frame around the X window, which holds the rest:
    # its right and bottom edges are the visible window's.
    read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
    docked() {
        read -r x y w h < <(client_of "$main")
        [ $((x + w)) -eq "$sw" ] && [ $((y + h)) -eq $((sh - 30)) ] &&
            [ "$(frame_of "$main" | cut -d' ' -f2)" -le 5 ]
    }
    poll docked || fail "the window is not docked at the right: ${w}x${h} at $x,$y below its" \
        "caption, with its frame at $(frame_of "$main"), on a screen of ${sw}x${sh}"
    shot="$build/tests/win32/e2e-window.png"
    import -window root "$shot"
    echo "screenshot: $shot"
    close_window "$main"
    ;;

entry)
    mkdir -p "$prog/Werkzeug"
    cp "$build/tests/win32/win32_helper.exe" "$prog/Werkzeug/aufzeichner.exe"
    write_set '0b=Aufzeichner' "0d=$(windows_path "$prog/Werkzeug/aufzeichner.exe")" \
        '0p=eins "zwei Wörter" drei'
    start_tavorin
    main=$(window_of "$pid" " (Wine-Test)") || fail "no window of tavorin.exe"
    click_row "$main" 2
    wait_exit "$pid" || fail "tavorin.exe did not close after the start"
    expect_starts "$(windows_path "$prog/Werkzeug/aufzeichner.exe")" eins "zwei Wörter" drei --
    ;;

session)
    cp "$build/tests/win32/win32_helper.exe" "$mstsc"
    write_set '0b=Sitzung' '0d=?TSC' '0p=/h:srv-eintrag /f:2'
    start_tavorin
    main=$(window_of "$pid" " (Wine-Test)") || fail "no window of tavorin.exe"
    click_row "$main" 2
    wait_exit "$pid" || fail "tavorin.exe did not close after the session's start"
    rdp=$(sed -n 2p "$work/starts.txt" | tr -d '\r')
    case $rdp in *'\!.rdp') ;; *) fail "mstsc.exe got '$rdp', not the connection file" ;; esac
    expect_starts 'C:\windows\system32\mstsc.exe' "$rdp" --
    file="$WINEPREFIX/drive_c/$(echo "${rdp#[Cc]:\\}" | tr '\\' /)"
    expect_connection_file "$file" srv-eintrag 16

    # The host box has the focus at start; Enter there connects.
    : >"$work/starts.txt"
    start_tavorin
    main=$(window_of "$pid" " (Wine-Test)") || fail "no second window of tavorin.exe"
    activate "$main"
    xdotool key ctrl+a
    xdotool type --delay 50 srv-box
    xdotool key Return
    wait_exit "$pid" || fail "tavorin.exe did not close after the quick connect"
    expect_starts 'C:\windows\system32\mstsc.exe' "$rdp" --
    expect_connection_file "$file" srv-box 24
    ;;

second)
    write_set
    start_tavorin
    first=$pid
    main=$(window_of "$first" " (Wine-Test)") || fail "no window of tavorin.exe"
    start_tavorin
    box=$(window_of "$pid" "Wine-Test") || fail "the second start shows no message"
    expect_copied_text "$box" "Dieses Programm ist schon gestartet. Dies ist nicht erlaubt, deshalb beendet sich diese Instanz"
    xdotool key Return
    wait_exit "$pid" || fail "the second start did not end"
    [ "$exit_status" = 0 ] || fail "the second start ended with $exit_status"
    kill -0 "$first" 2>/dev/null || fail "the first instance ended too"
    pid=$first
    close_window "$main"
    ;;

settings)
    write_set
    start_tavorin
    main=$(window_of "$pid" " (Wine-Test)") || fail "no window of tavorin.exe"
    activate "$main"
    xdotool type --delay 50 srv-e2e
    click_row "$main" 6 # the tree, below its rows
    xdotool key ctrl+k  # console session on
    close_window "$main"
    reg=$(registry 'HKCU\Software\Quibex\Tavorin')
    echo "$reg"
    for value in 'Console REG_DWORD 0x1' 'nofade REG_DWORD 0x0' 'Standard REG_SZ tavorin.ini' \
        'DontClose REG_DWORD 0x0' 'lastsize REG_DWORD 0x1' 'fitwidth REG_DWORD 0x14' \
        'fitheight REG_DWORD 0x50'; do
        grep -qx "$value" <<<"$reg" || fail "no '$value' in the registry after the close"
    done
    hosts=$(registry 'HKCU\Software\Quibex\Tavorin\RDPHosts')
    grep -qx '1 REG_SZ srv-e2e' <<<"$hosts" || fail "no host 'srv-e2e' in RDPHosts: $hosts"

    # The next start offers the host in the box and keeps the console session.
    start_tavorin
    main=$(window_of "$pid" " (Wine-Test)") || fail "no window at the next start"
    activate "$main"
    xdotool key ctrl+a
    expect_copied_text "$main" srv-e2e
    close_window "$main"
    grep -qx 'Console REG_DWORD 0x1' <<<"$(registry 'HKCU\Software\Quibex\Tavorin')" ||
        fail "the console setting did not come back at the next start"
    ;;

version)
    write_set
    start_tavorin
    main=$(window_of "$pid" " (Wine-Test)") || fail "no window of tavorin.exe"
    click_row "$main" 6
    xdotool key ctrl+i
    info=$(window_of "$pid" "Information") || fail "Ctrl+I shows no version dialog"
    expect_copied_text "$info" "$version_text"
    xdotool key Return
    close_window "$main"
    ;;

*)
    fail "unknown flow '$flow'"
    ;;
esac
echo "$flow: passed"
