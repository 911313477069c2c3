#!/usr/bin/env bash
# Draws the Windows program icon tavorin.ico from the desktop's drawing dist/tavorin.svg, in the
# sizes Windows asks for (16 to 256 pixels). Run after the drawing changes; the icon is kept
# in the repository, so that a build needs neither tool.
# Needs: librsvg2-bin (rsvg-convert), imagemagick.
set -euo pipefail
for tool in rsvg-convert:librsvg2-bin convert:imagemagick; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "make-icon.sh: ${tool%%:*} is missing: apt-get install ${tool#*:}" >&2; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pngs=()
for size in 16 20 24 32 40 48 64 256; do
    rsvg-convert -w "$size" -h "$size" "$here/../tavorin.svg" -o "$tmp/$size.png"
    pngs+=("$tmp/$size.png")
done
convert "${pngs[@]}" "$here/tavorin.ico"
