#!/usr/bin/env bash
# `cmake --install` of the build folder given as the argument into a temporary prefix: the
# program in a directory of its own, reached through bin/, its "daten" pointing to the sets'
# folder under the prefix's etc/, which holds the starting set; menu entry, icon, metadata.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail install; }
[ -x "$prefix/lib/tavorin/tavorin" ] && [ -f "$prefix/lib/tavorin/tavorin" ] || fail "program file"
[ "$(readlink "$prefix/bin/tavorin")" = ../lib/tavorin/tavorin ] || fail "bin/tavorin"
# The session module in the program directory, where the program looks for it.
[ -f "$prefix/lib/tavorin/module/tavorin-session.so" ] || fail "session module"
[ "$(readlink "$prefix/lib/tavorin/daten")" = "$prefix/etc/tavorin" ] || fail "daten link"
grep -q '^\[A\]' "$prefix/lib/tavorin/daten/tavorin.ini" || fail "no starting set behind daten/"
# The check beside the program checks the sets the program shows, also through its link.
[ "$(readlink "$prefix/bin/tavorin-check")" = ../lib/tavorin/tavorin-check ] || fail "bin/tavorin-check"
# (Its entries name /etc/tavorin itself, which a temporary prefix has not: warnings only.)
"$prefix/bin/tavorin-check" --quiet >"$tmp/check.log" 2>&1 || [ $? -eq 1 ] ||
    fail "tavorin-check: $(cat "$tmp/check.log")"
grep -q '1 Satz (1 Datei) geprüft: 0 Fehler' "$tmp/check.log" ||
    fail "tavorin-check did not check the starting set: $(cat "$tmp/check.log")"
# Its findings name the file the administrator edits, behind the link, not the link.
"$prefix/bin/tavorin-check" >"$tmp/check.log" 2>&1 || true
grep -q "^$prefix/etc/tavorin/tavorin.ini:[0-9]*: warning: " "$tmp/check.log" &&
    ! grep -q 'lib/tavorin/daten' "$tmp/check.log" ||
    fail "tavorin-check names the files through the link: $(cat "$tmp/check.log")"
[ -f "$prefix/share/doc/tavorin/examples/tavorin.ini" ] || fail "examples"
desktop-file-validate "$prefix/share/applications/de.quibex.tavorin.desktop" || fail desktop
grep -qx 'Icon=tavorin' "$prefix/share/applications/de.quibex.tavorin.desktop" || fail "Icon="
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/tavorin.svg" || fail icon
appstreamcli validate --no-net "$prefix/share/metainfo/de.quibex.tavorin.metainfo.xml" >/dev/null ||
    fail metainfo
# Installing again over it works (the links are replaced, not refused).
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail reinstall; }
echo "install layout ok"
