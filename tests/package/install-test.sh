#!/usr/bin/env bash
# Builds the Debian package from the build folder given as the argument, checks it with lintian,
# installs it into a clean root with dpkg --root, starts the installed program on the display
# (a set placed in /etc/tavorin of that root; the program's "daten" link points to /etc/tavorin,
# so the root's /etc lies over the system's in a private mount namespace), shows that its window
# and tree come up and that a session finds the session module, and removes the package again:
# the administrator's changed set stays.
# Run as root, or where unprivileged user namespaces are allowed; otherwise it is skipped (77).
set -euo pipefail
build=$(cd "$1" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    unshare -rm true 2>/dev/null || { echo "needs root or user namespaces: skipped"; exit 77; }
    exec unshare -rm "$0" "$@"
fi
unshare -m true 2>/dev/null || { echo "cannot make a mount namespace: skipped"; exit 77; }

tmp=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    [ -f "$tmp/launcher.log" ] && { echo "--- launcher output"; cat "$tmp/launcher.log"; }
    exit 1
}
wait_for() { # seconds, command...
    local limit=$(( $1 * 10 )); shift
    for _ in $(seq 1 "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}

# The package: its name carries the version, its control data what the package manager needs.
(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail cpack; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$tmp/pkg/tavorin_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$tmp/pkg")"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends not computed from the libraries"
for recommended in freerdp2-x11 iputils-ping qt6-translations-l10n; do
    dpkg-deb -f "$deb" Recommends | grep -q "$recommended" || fail "Recommends $recommended"
done
dpkg-deb -e "$deb" "$tmp/control"
grep -qx '/etc/tavorin/tavorin.ini' "$tmp/control/conffiles" || fail "/etc/tavorin is no conffile"
lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log"; fail lintian; }

# A clean root with an empty package database.
root="$tmp/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --log="$tmp/dpkg.log" --force-depends -i "$deb" >"$tmp/dpkg-i.log" 2>&1 ||
    { cat "$tmp/dpkg-i.log"; fail "dpkg -i"; }
[ "$(readlink "$root/usr/bin/tavorin")" = ../lib/tavorin/tavorin ] || fail "bin/tavorin link"
[ "$(readlink "$root/usr/lib/tavorin/daten")" = /etc/tavorin ] || fail "daten link"
desktop-file-validate "$root/usr/share/applications/de.quibex.tavorin.desktop" || fail desktop
appstreamcli validate --no-net "$root/usr/share/metainfo/de.quibex.tavorin.metainfo.xml" \
    >/dev/null || fail metainfo
[ -s "$root/usr/share/icons/hicolor/scalable/apps/tavorin.svg" ] || fail icon
for page in man1/tavorin.1.gz man1/tavorin-check.1.gz man5/tavorin.ini.5.gz; do
    [ -s "$root/usr/share/man/$page" ] || fail "manual page $page"
done

# The administrator's set, with one keep-open entry that records its start.
cat >"$tmp/aufzeichner" <<REC
#!/bin/sh
echo gestartet >"$tmp/gestartet"
REC
chmod +x "$tmp/aufzeichner"
cat >"$root/etc/tavorin/tavorin.ini" <<SET
[Config]
Title=Paket-Test
Width=200
fontsize=20
fade=0
tsbox=1
[A]
Root=Ordner
expand=1
0b=Eintrag
0d=$tmp/aufzeichner
0dc=1
SET

unshare -m sh -c 'mount -t overlay overlay -o "lowerdir=$1/etc:/etc" /etc && exec "$1/usr/bin/tavorin"' \
    sh "$root" >"$tmp/launcher.log" 2>&1 &
pid=$!
caption="$(hostname -s) (Paket-Test)"
window=""
find_window() {
    for window in $(xdotool search --onlyvisible --name 'Paket-Test' 2>/dev/null); do
        [ "$(xdotool getwindowname "$window")" = "$caption" ] && return 0
    done
    return 1
}
wait_for 60 find_window || fail "no window captioned '$caption'"
xprop -id "$window" WM_CLASS | grep -q '"tavorin"' || fail "window class: $(xprop -id "$window" WM_CLASS)"
# The icon may reach the server a moment after the caption.
has_icon() { xprop -id "$window" _NET_WM_ICON | grep -q 'Icon'; }
wait_for 10 has_icon || fail "no window icon"
# The session module is where the program finds it: a session to a port nobody listens on
# (typed into the host box, which has the focus) fails for that reason, not for the module.
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
xdotool windowactivate --sync "$window" type "127.0.0.1:$port"
xdotool key Return
refused() { grep -q "Der Rechner '127.0.0.1' (Port $port) ist nicht erreichbar" "$tmp/launcher.log"; }
wait_for 30 refused || fail "no session refused by the closed port"
! grep -q "Modul" "$tmp/launcher.log" || fail "the session module was not found"
error_box() { xdotool search --onlyvisible --name '^Paket-Test$' >/dev/null 2>&1; }
wait_for 10 error_box || fail "no error box"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Paket-Test$' | head -n1)" key Return
no_error_box() { ! error_box; }
wait_for 10 no_error_box || fail "the error box stayed"
# The tree: its second row is the entry; a click starts it.
info=$(xwininfo -id "$window")
X=$(sed -n 's/ *Absolute upper-left X: *//p' <<<"$info")
Y=$(sed -n 's/ *Absolute upper-left Y: *//p' <<<"$info")
WIDTH=$(sed -n 's/ *Width: *//p' <<<"$info")
HEIGHT=$(sed -n 's/ *Height: *//p' <<<"$info")
row=$(( 20 * 96 * 115 / 72 / 100 ))
click_entry() {
    xdotool mousemove $((X + WIDTH / 2)) $((Y + row + row / 2)) click 1
    wait_for 2 test -f "$tmp/gestartet"
}
# What the test saw, for a look afterwards.
import -window root "$build/package-test.png" 2>/dev/null || true
started=""
for _ in $(seq 1 10); do click_entry && { started=1; break; }; done
[ -n "$started" ] || fail "the tree's entry did not start (window at $X,$Y ${WIDTH}x$HEIGHT)"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# Removal keeps the changed set (a configuration file); the program goes.
dpkg --root="$root" --log="$tmp/dpkg.log" --force-depends -r tavorin >"$tmp/dpkg-r.log" 2>&1 ||
    { cat "$tmp/dpkg-r.log"; fail "dpkg -r"; }
[ ! -e "$root/usr/lib/tavorin/tavorin" ] && [ ! -L "$root/usr/bin/tavorin" ] || fail "program left"
grep -q 'Title=Paket-Test' "$root/etc/tavorin/tavorin.ini" || fail "the changed set was not kept"
echo "package test passed: $(basename "$deb")"
