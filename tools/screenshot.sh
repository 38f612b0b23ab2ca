#!/usr/bin/env bash
# Makes the README's picture: starts Ombrel on a virtual display (Xvfb),
# draws a few shapes with the mouse, colours them, switches edit mode on so
# the anchors show, and captures the window.
#
#   tools/screenshot.sh [OUTPUT.png]      (default: docs/screenshot.png)
#
# Uses the program in build/ (built if missing) or the one named by
# OMBREL_BINARY. Installs Xvfb, xdotool and ImageMagick when missing.
set -euo pipefail
OMBREL_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$OMBREL_ROOT/tools/setup.sh"

output=$(realpath -m "${1:-$OMBREL_ROOT/docs/screenshot.png}")
binary=${OMBREL_BINARY:-$OMBREL_ROOT/build/ombrel}

ombrel_install "${OMBREL_DISPLAY_PACKAGES[@]}" xdotool imagemagick
if [ ! -x "$binary" ]; then
    ombrel_install "${OMBREL_BUILD_PACKAGES[@]}"
    ombrel_build "$OMBREL_ROOT/build" -DCMAKE_BUILD_TYPE=Release
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-screenshot.XXXXXX")
xvfb=""
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "screenshot.sh: failed at line $LINENO" >&2' ERR

# A display of our own, at scale 1, whatever the caller's environment says.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
unset GDK_SCALE GDK_DPI_SCALE WAYLAND_DISPLAY

"$binary" >"$work/app.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" --name '^Ombrel 1\.0$' | head -1) || true
[ -n "$window" ] || { cat "$work/app.log" >&2; echo "Ombrel showed no window" >&2; exit 1; }
# No window manager: put the window at the top left, so window and screen
# coordinates agree.
xdotool windowmove --sync "$window" 0 0
sleep 0.5

pause() { sleep "${1:-0.15}"; }

# Menus through the keyboard: F10 opens "File"; Right moves to the next menu.
# menu MENU_INDEX ITEM_INDEX [SUBITEM_INDEX]   (indices from 1)
menu() {
    local keys=(F10)
    for ((i = 1; i < $1; i++)); do keys+=(Right); done
    for ((i = 0; i < $2; i++)); do keys+=(Down); done
    if [ $# -ge 3 ]; then
        keys+=(Right)
        for ((i = 1; i < $3; i++)); do keys+=(Down); done
    fi
    xdotool key --delay 40 "${keys[@]}" Return
    pause 0.3
}
ADD=3 SET=4
tool() { # Add menu: 1 Line, 2 Rectangle, 3 Circle, 4 Polyline, 5 Round Rectangle, 6 Ellipse
    menu $ADD "$1"
}

# A drag with the left button through the given points, in small steps, as
# a hand would move the mouse (the program sees each motion).
drag() {
    local x=$1 y=$2
    shift 2
    xdotool mousemove "$x" "$y"
    pause 0.1
    xdotool mousedown 1
    pause 0.05
    xdotool mousemove "$x" $((y + 1)) # the first motion with the button held starts the shape
    sleep 0.02
    while [ $# -ge 2 ]; do
        local tx=$1 ty=$2
        shift 2
        for step in 1 2 3 4 5 6; do
            xdotool mousemove $((x + (tx - x) * step / 6)) $((y + (ty - y) * step / 6))
            sleep 0.02
        done
        x=$tx y=$ty
    done
    xdotool mouseup 1
    pause 0.05
    xdotool mousemove $((x + 1)) $((y + 1)) # the first motion without a button ends the shape
    pause 0.2
}

# Set > Colors > "Set Foreground" (1) or "Set Background" (2), choosing the
# colour by its name in the colour dialog.
colour() {
    menu $SET 1 "$1"
    local dialog
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Choose colour$' | head -1) || true
    [ -n "$dialog" ] || { echo "the colour dialog did not open" >&2; exit 1; }
    pause 0.3
    xdotool mousemove --window "$dialog" 370 155 click --repeat 3 1 # "Color name"
    pause
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    pause
    xdotool mousemove --window "$dialog" 601 275 click 1 # "Select"
    pause 0.4
}
outline() { colour 1 "$1"; } # the selected shape's outline
fill() { colour 2 "$1"; }    # the selected shape's fill

# Toolbar controls, by their place in the window.
click() {
    xdotool mousemove "$1" "$2" click 1
    pause 0.3
}
PEN_WIDTH_PLUS=(531 45)
EDIT_OBJECTS=(420 45)

click "${PEN_WIDTH_PLUS[@]}"
click "${PEN_WIDTH_PLUS[@]}" # pen width 3

tool 2
drag 60 130 250 290
outline '#204a87'
fill '#729fcf'

tool 5
drag 300 130 500 270
outline '#ce5c00'
fill '#fcaf3e'

tool 3
drag 640 210 640 290
outline '#4e9a06'
fill '#8ae234'

tool 6
drag 80 350 330 500
outline '#5c3566'
fill '#ad7fa8'

tool 1
drag 380 520 520 340
outline '#cc0000'

tool 4
drag 560 440 590 390 620 380 650 420 680 480 710 500 740 470 760 420
outline '#2e3436'

click "${EDIT_OBJECTS[@]}"

# A polyline's end anchor starts at the canvas origin; drag it to the end of
# the line, which also shows the edit mode at work. The canvas origin is
# where the top left anchor shows: find its top row.
xdotool mousemove 790 560
pause 0.5
import -window "$window" "$work/anchors.png"
origin_y=$(convert "$work/anchors.png" -crop 4x150+0+0 +repage txt:- |
    awk -F'[,:]' '/#008000/ && !found { print $2; found = 1 }')
[ -n "$origin_y" ] || { echo "no anchor at the canvas origin" >&2; exit 1; }
drag 1 $((origin_y + 1)) 760 420
xdotool mousemove 790 560
pause 0.5

mkdir -p "$(dirname "$output")"
import -window "$window" "$work/shot.png"

# The picture must show what it claims: every colour and the anchors.
count() { convert "$work/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:round(mean*w*h)]' info:; }
for c in '#204a87' '#729fcf' '#ce5c00' '#fcaf3e' '#4e9a06' '#8ae234' '#5c3566' '#ad7fa8' '#cc0000'; do
    [ "$(count "$c")" -ge 50 ] || { echo "the picture lacks colour $c" >&2; exit 1; }
done
anchors=$(count '#008000')
[ "$anchors" -ge $((6 * 3 * 20)) ] || { echo "the picture shows no anchors ($anchors green pixels)" >&2; exit 1; }

mv "$work/shot.png" "$output"
echo "wrote $output"
