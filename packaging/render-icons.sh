#!/bin/sh
# Regenerates the application icon's PNG sizes in icons/ from the scalable
# picture resources/icons/palette.svg (needs rsvg-convert, Debian librsvg2-bin).
# Run from anywhere after changing the picture: ./packaging/render-icons.sh
set -eu
dir=$(cd "$(dirname "$0")" && pwd)
svg="$dir/../resources/icons/palette.svg"
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
        --output "$dir/icons/ombrel-$size.png" "$svg"
    echo "wrote $dir/icons/ombrel-$size.png"
done
