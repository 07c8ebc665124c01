#!/usr/bin/env bash
# Renders the program's icon into the PNG sizes desktops look for, beside its SVG source (or into
# the folder given). Run it after changing data/icons/trelvix.svg and commit the PNGs; the test
# desktop_icons fails until then. rsvg-convert is in librsvg2-bin.
set -euo pipefail
icons=$(cd "$(dirname "$0")/../data/icons" && pwd)
out=${1:-$icons}
command -v rsvg-convert >/dev/null || {
    echo "rsvg-convert is missing: sudo apt-get install librsvg2-bin" >&2
    exit 1
}
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "$out/trelvix-$size.png" \
        "$icons/trelvix.svg"
done
