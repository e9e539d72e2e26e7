#!/usr/bin/env bash
# Renders the hand-drawn SVG icons into the PNG sizes of the hicolor theme
# (hicolor/NxN/{apps,mimetypes}/). Run it after changing an SVG and commit
# the PNGs; the build installs them as they are. Needs rsvg-convert
# (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    for icon in dorvane application-x-dorvane-encrypted application-x-dorvane-part; do
        context=mimetypes
        [ "$icon" = dorvane ] && context=apps
        mkdir -p "hicolor/${size}x${size}/$context"
        rsvg-convert -w "$size" -h "$size" -o "hicolor/${size}x${size}/$context/$icon.png" "$icon.svg"
    done
done
