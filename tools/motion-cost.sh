#!/usr/bin/env bash
# What pointer input costs on the real program: processor time of the program
# and of the display server together (/proc/PID/stat, fields 14 and 15, in
# clock ticks), around input from the real pointer (xdotool). Three measures,
# each on a fresh program:
#
#   motion  bursts of 200 motions, 10 ms apart (the toolkit merges some of
#           them), in an 800 x 600 window, ROUNDS times (default 5), ticks
#           added up:
#             plain  drawing mode, no button held
#             hover  edit mode, no button held
#             drag   edit mode, dragging a 60 x 40 rectangle by its middle anchor
#   stroke  one freehand stroke (the Pen tool) of 2,000 motions with the button
#           held throughout, 8 rows of a fine zigzag across a 1680 x 1033
#           canvas; ticks for each 250 motions, and those of motions 1,751 to
#           2,000 against those of motions 1 to 250 (goal: at most 1.5 times);
#           and how many of the motions show on the canvas as corners
#   grab    edit mode in a 1200 x 750 window holding 40 rectangles: a press on
#           a rectangle's middle anchor, one motion step and the release,
#           against the same on empty canvas, GRABS times each (default 40),
#           interleaved (goal: the grab at most 3 times the empty press); and
#           what the same time with no input costs
#
# Usage: tools/motion-cost.sh [SCALE] [MEASURE...]
#   SCALE is the display scale, 1 or 2 (GDK_SCALE); MEASURE is motion, stroke
#   or grab (default: all three). Installs Xvfb, xdotool and ImageMagick when
#   missing. Uses build/ombrel or the program named by OMBREL_BINARY. MOTION_COST_SHOTS=DIR
#   keeps the screenshots the script checks its clicks and strokes on.
#
# Processor time depends less on the machine's load than wall time does, yet
# not at all is too much to hope for: the load average is printed with the
# figures, and only figures of one run compare well.
# Positions are passed as two words: "$(at X Y)" would make them one.
# shellcheck disable=SC2046,SC2207
set -euo pipefail
OMBREL_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$OMBREL_ROOT/tools/setup.sh"
binary=${OMBREL_BINARY:-$OMBREL_ROOT/build/ombrel}
ombrel_install "${OMBREL_DISPLAY_PACKAGES[@]}" xdotool imagemagick
[ -x "$binary" ] || {
    echo "motion-cost.sh: no program at $binary; build it first (README, Set-up)" >&2
    exit 1
}
scale="${1:-1}"
[ $# -gt 0 ] && shift
measures=("$@")
[ ${#measures[@]} -gt 0 ] || measures=(motion stroke grab)

work=$(mktemp -d "${TMPDIR:-/tmp}/motion-cost.XXXXXX")
server="" app=""
stop_program() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$app" ] || wait "$app" 2>/dev/null || true
    app=""
}
cleanup() {
    stop_program
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "motion-cost.sh: $*" >&2
    exit 1
}

# A display of our own, large enough for the stroke's window at either scale.
Xvfb -displayfd 3 -screen 0 $((1800 * scale))x$((1200 * scale))x24 -nolisten tcp \
    3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY GDK_SCALE="$scale"
unset GDK_DPI_SCALE WAYLAND_DISPLAY

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
spent() { echo $(($(ticks "$app") + $(ticks "$server"))); }
load() { cut -d' ' -f1-3 /proc/loadavg; }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / ($2 > 0 ? $2 : 1) }"; }

# Screenshots of the whole screen; the window sits at its top left corner.
shot() {
    import -window root "$work/$1.png"
    if [ -n "${MOTION_COST_SHOTS:-}" ]; then
        mkdir -p "$MOTION_COST_SHOTS"
        cp "$work/$1.png" "$MOTION_COST_SHOTS/$1-scale$scale.png"
    fi
}
# How many pixels of the screenshot have the given colour.
count() {
    convert "$work/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:round(mean*w*h)]' info:
}

# The canvas is the white area under the toolbar: its top and bottom rows,
# found in a column right of the toolbar's last control.
find_canvas() {
    shot canvas
    local rows
    rows=$(convert "$work/canvas.png" -crop "1x$((height))+$((width - 12 * scale))+0" -depth 8 txt:- |
        awk -F'[,:]' '/#FFFFFF/ { if (top == "") top = last = $2; else if ($2 == last + 1) last = $2 }
                      END { print top, last }')
    read -r top bottom <<<"$rows"
    [ -n "$top" ] || fail "no white canvas in the window"
    cx=0 cy=$top
    cw=$((width / scale)) ch=$(((bottom - top + 1) / scale))
}

# Starts the program with a window of the given logical size (default: its
# own), the window at the screen's top left corner.
start_program() {
    "$binary" >"$work/app.log" 2>&1 &
    app=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" --name '^Ombrel 1\.0$' | head -1) || true
    [ -n "$window" ] || fail "the program showed no window: $(cat "$work/app.log")"
    xdotool windowmove --sync "$window" 0 0
    if [ $# -ge 2 ]; then
        xdotool windowsize --sync "$window" $(($1 * scale)) $(($2 * scale))
    fi
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # shellcheck disable=SC2153 # set by getwindowgeometry --shell
    width=$WIDTH height=$HEIGHT
    find_canvas
}

# Screen position of a canvas point (logical pixels, as the program sees them).
at() { echo $((cx + $1 * scale)) $((cy + $2 * scale)); }

# Menus through the keyboard, which finds the tools whatever the theme:
# F10 opens "File", Right moves on to the next menu.
ADD=3
menu() {
    local keys=(F10)
    for ((i = 1; i < $1; i++)); do keys+=(Right); done
    for ((i = 0; i < $2; i++)); do keys+=(Down); done
    xdotool mousemove $(at $((cw / 2)) $((ch / 2))) sleep 0.2 key --delay 40 "${keys[@]}" Return sleep 0.4
}
RECTANGLE=2 POLYLINE=4 # items of the Add menu

# The "Edit Objects" toggle has no menu item: its window-relative place in the
# default theme. Whether the click landed shows on the canvas (anchors).
toggle_edit() {
    xdotool mousemove $((420 * scale)) $((45 * scale)) sleep 0.3 click 1 sleep 0.3
    xdotool mousemove $(at $((cw / 2)) $((ch / 2))) sleep 0.4
}
ANCHOR='#008000'
anchors_shown() {
    shot "$1"
    [ "$(count "$1" "$ANCHOR")" -ge $((3 * 9 * scale * scale)) ]
}

# A rectangle from (x, y) to (x + w, y + h): the shape begins at the first
# motion with the button held, and ends at the first motion without.
rectangle() {
    local x=$1 y=$2 w=$3 h=$4
    xdotool mousemove $(at "$x" $((y - 1))) mousedown 1 sleep 0.1 \
        mousemove $(at "$x" "$y") sleep 0.1 mousemove $(at $((x + w)) $((y + h))) sleep 0.1 \
        mouseup 1 mousemove $(at $((x + w + 1)) $((y + h + 1))) sleep 0.2
}

measure_motion() {
    start_program
    # 200 motions, 10 ms apart, around (x, y).
    burst() {
        local x=$1 y=$2 moves=()
        for i in $(seq 200); do
            moves+=(mousemove $(at $((x + (i % 20) * 2)) $((y + (i % 10) * 2))) sleep 0.01)
        done
        local before
        before=$(spent)
        xdotool "${moves[@]}"
        sleep 0.3
        echo $(($(spent) - before))
    }

    menu $ADD $RECTANGLE
    for i in $(seq 0 9); do
        rectangle $((40 + i * 60)) 40 60 40
    done
    local plain=0 hover=0 drag=0
    # Leaving edit mode hides the anchors only at the next rendering, which a
    # motion in drawing mode does not make: the screen tells the modes apart
    # in the first round only.
    local round
    for round in $(seq "${ROUNDS:-5}"); do
        menu $ADD $RECTANGLE
        if [ "$round" = 1 ] && anchors_shown motion-draw; then fail "edit mode is on"; fi
        plain=$((plain + $(burst 300 300)))
        toggle_edit
        [ "$round" != 1 ] || anchors_shown motion-edit || fail "the click missed the Edit Objects toggle"
        hover=$((hover + $(burst 300 300)))
        # The grab is made by the first motion with the button held, on the
        # middle anchor of the first rectangle, (40, 40) to (100, 80); the
        # burst ends where it began, so the rectangle is back in place for
        # the next round.
        xdotool mousemove $(at 70 59) sleep 0.2 mousedown 1 sleep 0.2 mousemove $(at 70 60) sleep 0.2
        drag=$((drag + $(burst 70 60)))
        xdotool mousemove $(at 71 61) sleep 0.1 mousemove $(at 70 60) sleep 0.2 mouseup 1 sleep 0.2
    done
    stop_program

    echo "scale $scale, load $(load): processor ticks for 200 motions x ${ROUNDS:-5} (program + display server)"
    echo "  plain (drawing mode) $plain"
    echo "  hover (edit mode)    $hover   ratio $(ratio "$hover" "$plain")"
    echo "  drag (edit mode)     $drag   ratio $(ratio "$drag" "$plain")"
}

# The stroke: 8 rows of 250 motions, alternately left to right and back, 130
# pixels apart. Along a row the motions go up and down by 8 pixels in turn,
# so that every motion the program sees makes a corner of its own on the
# canvas, and a motion it does not see leaves a gap. They come 25 ms apart
# (STROKE_GAP, in seconds): 10 ms apart, the toolkit merged some of them
# before the program saw them.
SWEEPS=8 STEPS=250 LEFT=20 RIGHT=1660 TOP=20 ROW=130 TOOTH=8
stroke_point() { # sweep, step (1 to STEPS) -> x y on the canvas
    local x0=$LEFT x1=$RIGHT
    if (($1 % 2)); then x0=$RIGHT x1=$LEFT; fi
    echo $((x0 + (x1 - x0) * ($2 - 1) / (STEPS - 1))) $((TOP + ROW * $1 + TOOTH * ($2 % 2)))
}

# How many of a sweep's corners the screenshot shows: the canvas, darkened
# into each pixel's 5 x 5 neighbourhood, must be dark at each corner.
corners_drawn() {
    local sweep=$2 probes="" step x y
    for ((step = 1; step <= STEPS; step++)); do
        read -r x y <<<"$(stroke_point "$sweep" "$step")"
        probes+="%[fx:p{$((x * scale)),$((y * scale))}.intensity < 0.5]"
    done
    convert "$work/$1.png" -crop "$((cw * scale))x$((ch * scale))+$cx+$cy" +repage \
        -colorspace gray -morphology Erode Square:2 -format "$probes" info: | tr -cd 1 | wc -c
}

measure_stroke() {
    # The window is sized so that its canvas is 1680 x 1033.
    start_program
    local bars=$((height / scale - ch))
    stop_program
    start_program 1680 $((1033 + bars))
    if [ "$cw" -lt 1680 ] || [ "$ch" -lt 1033 ]; then fail "the canvas is only $cw x $ch"; fi

    menu $ADD $POLYLINE
    local cost=() seen=() sweep step gap=${STROKE_GAP:-0.025}
    # One press for the whole stroke; the first motion begins the polyline.
    xdotool mousemove $(at $LEFT $((TOP - 1))) sleep 0.2 mousedown 1 sleep 0.2
    for ((sweep = 0; sweep < SWEEPS; sweep++)); do
        local moves=() before
        for ((step = 1; step <= STEPS; step++)); do
            moves+=(mousemove $(at $(stroke_point "$sweep" "$step")) sleep "$gap")
        done
        before=$(spent)
        xdotool "${moves[@]}"
        sleep 0.3
        cost+=($(($(spent) - before)))
    done
    xdotool mouseup 1 sleep 0.1 mousemove $(at $((cw - 5)) $((ch - 5))) sleep 0.5
    shot stroke
    stop_program
    for ((sweep = 0; sweep < SWEEPS; sweep++)); do
        seen+=("$(corners_drawn stroke "$sweep")")
    done
    [ "${seen[SWEEPS - 1]}" -gt 0 ] || fail "the stroke is not on the canvas"

    local first=${cost[0]} last=${cost[SWEEPS - 1]} total=$((SWEEPS * STEPS))
    echo "scale $scale, load $(load): processor ticks for one stroke of $total motions, $gap s apart, on a ${cw}x${ch} canvas (program + display server)"
    echo "  each $STEPS motions:   ${cost[*]}"
    echo "  corners on the canvas: ${seen[*]}"
    echo "  motions 1-$STEPS $first, motions $((total - STEPS + 1))-$total $last   ratio $(ratio "$last" "$first") (goal <= 1.5)"
}

# A press at (x, y) in edit mode, the grabbing motion, one motion step to
# (tx, ty) and the release, which the program sees at the next motion: the
# ticks these cost, the pointer having come to (x, y) beforehand. With no
# point given, the same time passes with no input: what the rest costs.
press_step_release() {
    local before
    if [ $# = 0 ]; then
        before=$(spent)
        xdotool sleep 0.05 sleep 0.05 sleep 0.05 sleep 0.05 sleep 0.3
        echo $(($(spent) - before))
        return
    fi
    local x=$1 y=$2 tx=$3 ty=$4
    xdotool mousemove $(at "$x" "$y") sleep 0.3
    before=$(spent)
    xdotool mousedown 1 sleep 0.05 mousemove $(at "$x" $((y + 1))) sleep 0.05 \
        mousemove $(at "$tx" "$ty") sleep 0.05 mouseup 1 sleep 0.05 \
        mousemove $(at $((tx + 1)) "$ty") sleep 0.3
    echo $(($(spent) - before))
}

# Whether the canvas point (x, y) is white on a screenshot.
white_at() {
    [ "$(convert "$work/$1.png" -format "%[fx:p{$((cx + $2 * scale)),$((cy + $3 * scale))}.intensity]" info:)" = 1 ]
}

measure_grab() {
    start_program 1200 750
    menu $ADD $RECTANGLE
    local row col
    for ((row = 0; row < 5; row++)); do
        for ((col = 0; col < 8; col++)); do
            rectangle $((20 + 140 * col)) $((20 + 120 * row)) 100 60
        done
    done
    toggle_edit
    anchors_shown grab-edit || fail "the click missed the Edit Objects toggle"
    [ "$(count grab-edit "$ANCHOR")" -ge $((40 * 3 * 9 * scale * scale)) ] || fail "fewer than 40 rectangles show anchors"

    # The rectangle (440, 260) to (540, 320) has its middle anchor at (490,
    # 290); the empty place (490, 350) lies 30 pixels from the next shapes.
    # Odd presses move the rectangle by (4, 4), even ones move it back.
    local ax=490 ay=290 ex=490 ey=350 d=4 grab=0 empty=0 idle=0 n
    white_at grab-edit $ex $ey || fail "the empty place is not empty"
    white_at grab-edit 441 261 && fail "no rectangle at (440, 260)"
    for ((n = 1; n <= ${GRABS:-40}; n++)); do
        idle=$((idle + $(press_step_release)))
        if ((n % 2)); then
            grab=$((grab + $(press_step_release $ax $ay $((ax + d)) $((ay + d)))))
            empty=$((empty + $(press_step_release $ex $ey $((ex + d)) $((ey + d)))))
        else
            grab=$((grab + $(press_step_release $((ax + d)) $((ay + d)) $ax $ay)))
            empty=$((empty + $(press_step_release $((ex + d)) $((ey + d)) $ex $ey)))
        fi
        if [ "$n" = 1 ]; then
            shot grab-moved
            white_at grab-moved 441 261 || fail "the press did not grab the rectangle"
        fi
    done
    shot grab-end
    stop_program
    white_at grab-end 441 261 && fail "the rectangle did not come back"

    echo "scale $scale, load $(load): processor ticks for ${GRABS:-40} x (press, motion step, release) in edit mode, 40 rectangles, 1200x750 window (program + display server)"
    echo "  no input     $idle"
    echo "  empty canvas $empty"
    echo "  grab         $grab   ratio $(ratio "$grab" "$empty") (goal <= 3)," \
        "beyond no input $(ratio $((grab - idle)) $((empty - idle)))"
}

for m in "${measures[@]}"; do
    case "$m" in
    motion | stroke | grab) "measure_$m" ;;
    *) fail "unknown measure $m (motion, stroke or grab)" ;;
    esac
done
