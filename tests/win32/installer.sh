#!/usr/bin/env bash
# The installer under Wine, silent as a software distribution runs it: /S installs the program,
# the example sets and the Start menu's entry, the program starts from that entry, and the
# uninstaller, /S too, removes what the installer put there, but keeps a set an administrator
# changed and every user's settings.
# Usage: installer.sh BUILD_DIR VERSION   (through wine-test.sh --wm PREFIX --run)
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e-lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

installer="$build/tavorin-$version-win64.exe"
[ -f "$installer" ] || fail "no $installer: scripts/build-windows makes it"
c="$WINEPREFIX/drive_c"
dir="$c/Program Files/Tavorin"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavorin"
# Every file of the machine's drive, but the temporary ones.
files() {
    (cd "$c" && find . -path ./users -prune -o -type f -print | LC_ALL=C sort)
}
programs() {
    wine uninstaller --list 2>/dev/null | tr -d '\r'
}
# An earlier run's installation would hide what this one does.
[ ! -e "$dir" ] && [ ! -e "$menu" ] || fail "Tavorin is installed before the installation"
wine reg delete 'HKCU\Software\Quibex' /f >/dev/null 2>&1 || true
files >"$work/before.txt"

wine "$installer" /S || fail "the installer ended with $?"
for f in tavorin.exe tavorin-check.exe; do
    cmp -s "$build/$f" "$dir/$f" || fail "$f is not installed as built (an installer older than the build?)"
done
for set in "$here/../../examples/daten/"*.ini; do
    cmp -s "$set" "$dir/daten/$(basename "$set")" || fail "the example set $(basename "$set") is not in daten"
done
[ -f "$dir/Uninstall.exe" ] || fail "no uninstaller"
[ "$(ls "$menu")" = "Tavorin.lnk" ] || fail "the Start menu's folder holds: $(ls "$menu" 2>&1)"
grep -qx 'Tavorin-Installation|||Tavorin' <<<"$(programs)" || fail "Programs and Features do not list Tavorin: $(programs)"
[ -z "$(registry 'HKCU\Software\Quibex\Tavorin')" ] || fail "the installer wrote the user's settings"

# Started from the Start menu, the installed program shows the installed sets.
wine start "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tavorin\\Tavorin.lnk"
main=$(window_of "" " (Start-Menü Büro)") || fail "the installed tavorin.exe shows no window"
pid=$(xdotool getwindowpid "$main")
close_window "$main"
settings=$(wine reg query 'HKCU\Software\Quibex' /s | tr -d '\r')
grep -q 'Standard' <<<"$settings" || fail "the installed tavorin.exe wrote no settings: $settings"

# An administrator changes a set and adds one.
printf '; geändert\r\n' >>"$dir/daten/technik.ini"
printf '[A]\r\nRoot=Eigene\r\n' >"$dir/daten/eigene.ini"

wine "$dir/Uninstall.exe" /S || fail "the uninstaller ended with $?"
# It runs on as a copy of itself, to remove its own file: done when Wine has nothing left.
timeout "$patience" wineserver -w || fail "the uninstaller did not end"
files >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/diff.txt" || true
[ "$(grep '^[<>]' "$work/diff.txt")" = "> ./Program Files/Tavorin/daten/eigene.ini
> ./Program Files/Tavorin/daten/technik.ini" ] ||
    fail "the uninstaller left (>) or removed (<) other files than the changed and the added set: $(cat "$work/diff.txt")"
[ ! -e "$menu" ] || fail "the Start menu's folder is still there"
! grep -q Tavorin <<<"$(programs)" || fail "Programs and Features still list Tavorin"
! wine reg query 'HKLM\Software\Quibex' >/dev/null 2>&1 || fail "the installer's keys are still there"
[ "$(wine reg query 'HKCU\Software\Quibex' /s | tr -d '\r')" = "$settings" ] ||
    fail "the uninstaller changed the user's settings"
echo "installer: passed"
