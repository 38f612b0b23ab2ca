#!/usr/bin/env bash
# What pointer motion costs on the real program: processor time of the
# program and of the display server together (/proc/PID/stat, fields 14 and
# 15), over bursts of 200 motions from the real pointer (xdotool):
#   plain  drawing mode, no button held
#   hover  edit mode, no button held
#   drag   edit mode, dragging a 60 x 40 rectangle by its middle anchor
# Each burst is repeated ROUNDS times (default 5) and the ticks added up.
# Usage: tools/motion-cost.sh [SCALE] (1 or 2; needs Xvfb and xdotool).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scale="${1:-1}"
display=":$((90 + scale))"

Xvfb "$display" -screen 0 $((1800 * scale))x$((1200 * scale))x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
export DISPLAY="$display" GDK_SCALE="$scale"
sleep 1
"$root/build/ombrel" >/dev/null 2>&1 &
app=$!
trap 'kill $app $server 2>/dev/null || true' EXIT

for _ in $(seq 50); do
    window=$(xdotool search --name "Ombrel 1.0" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"

# Window-relative positions in the default theme at 800 x 600: the Rectangle
# tool, the Edit Objects toggle, and the canvas's top left corner.
at() { echo $((X + $1 * scale)) $((Y + $2 * scale)); }
canvas() { at "$1" $(($2 + 68)); }
click() { xdotool mousemove $(at "$1" "$2") sleep 0.3 click 1 sleep 0.3; }

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
spent() { echo $(($(ticks $app) + $(ticks $server))); }

# 200 motions over the canvas, 10 ms apart, around (x, y).
burst() {
    local x=$1 y=$2 moves=()
    for i in $(seq 200); do
        moves+=(mousemove $(canvas $((x + (i % 20) * 2)) $((y + (i % 10) * 2))) sleep 0.01)
    done
    local before
    before=$(spent)
    xdotool "${moves[@]}"
    sleep 0.3
    echo $(($(spent) - before))
}

click 245 45
for i in $(seq 0 9); do
    x=$((40 + i * 60))
    # The shape begins at the first motion with the button held.
    xdotool mousemove $(canvas $x 39) mousedown 1 sleep 0.1 \
        mousemove $(canvas $x 40) sleep 0.1 mousemove $(canvas $((x + 60)) 80) sleep 0.1 \
        mouseup 1 mousemove $(canvas $((x + 61)) 81) sleep 0.2
done
plain=0 hover=0 drag=0
for _ in $(seq "${ROUNDS:-5}"); do
    click 245 45
    plain=$((plain + $(burst 300 300)))
    click 420 45
    hover=$((hover + $(burst 300 300)))
    # The grab is made by the first motion with the button held, on the middle
    # anchor of the first rectangle, (40, 40) to (100, 80); the burst ends
    # where it began, so the rectangle is back in place for the next round.
    xdotool mousemove $(canvas 70 59) sleep 0.2 mousedown 1 sleep 0.2 mousemove $(canvas 70 60) sleep 0.2
    drag=$((drag + $(burst 70 60)))
    xdotool mousemove $(canvas 71 61) sleep 0.1 mousemove $(canvas 70 60) sleep 0.2 mouseup 1 sleep 0.2
done
[ -n "${MOTION_COST_SHOT:-}" ] && import -window root "$MOTION_COST_SHOT"

echo "scale $scale: processor ticks for 200 motions x ${ROUNDS:-5} (program + display server)"
echo "  plain (drawing mode) $plain"
echo "  hover (edit mode)    $hover   ratio $(awk "BEGIN { printf \"%.2f\", $hover / $plain }")"
echo "  drag (edit mode)     $drag   ratio $(awk "BEGIN { printf \"%.2f\", $drag / $plain }")"
