#!/bin/bash
# How long Ombrel takes to start, beside a bare GTK 3 window with the same
# bars (tools/bare-window.c): from exec until the X server maps the window,
# the median of N warm starts of each, taken in turns, and the memory each
# holds then. Beside the time, the processor time the program's threads
# took until then, which depends far less on what else the machine runs.
# A third window, the bare one built through wxWidgets (tools/wx-window.cpp),
# shows what the toolkit itself adds to any program's start.
#
#     tools/start-time.sh [N] [PROGRAM]
#
# N defaults to 15, PROGRAM to build/ombrel. Without a display it runs itself
# again on a virtual one (Xvfb). The helpers are built into
# build/start-time/. Compare the figures of one run only: the ratio is what
# carries over to another machine.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-15}
program=${2:-$root/build/ombrel}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$runs" "$program"
fi
[ -x "$program" ] || { echo "start-time: no program $program (build it first)" >&2; exit 1; }

helpers=$root/build/start-time
mkdir -p "$helpers"
cc -O2 -Wall -Wextra -o "$helpers/bare-window" "$root/tools/bare-window.c" \
    $(pkg-config --cflags --libs gtk+-3.0)
cc -O2 -Wall -Wextra -o "$helpers/time-to-window" "$root/tools/time-to-window.c" \
    $(pkg-config --cflags --libs x11)
c++ -O2 -Wall -Wextra -o "$helpers/wx-window" "$root/tools/wx-window.cpp" \
    $(wx-config --cxxflags --libs core,base)

# One start: "milliseconds resident-KiB processor-milliseconds".
start() { "$helpers/time-to-window" "$@"; }
ombrel() { start "Ombrel 1.0" "$program"; }
bare() { start "Bare window" "$helpers/bare-window"; }
toolkit() { start "Toolkit window" "$helpers/wx-window"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The first start of each fills the caches; it is not counted.
ombrel > /dev/null
bare > /dev/null
toolkit > /dev/null
: > "$helpers/ombrel.txt"
: > "$helpers/bare.txt"
: > "$helpers/toolkit.txt"
for _ in $(seq "$runs"); do
    ombrel >> "$helpers/ombrel.txt"
    bare >> "$helpers/bare.txt"
    toolkit >> "$helpers/toolkit.txt"
done

# The median of column $1 of the starts of $2.
medianOf() { cut -d' ' -f"$1" "$helpers/$2.txt" | median; }
report() {
    awk -v name="$1" -v ms="$(medianOf 1 "$2")" -v cpu="$(medianOf 3 "$2")" -v kib="$(medianOf 2 "$2")" \
        'BEGIN { printf "  %-11s %7.1f ms %7.1f ms %7.1f MB\n", name, ms, cpu, kib / 1024 }'
}
echo "median of $runs warm starts, from exec until the window is mapped:"
echo "                 time  processor   resident"
report Ombrel ombrel
report "bare GTK 3" bare
report "bare wx" toolkit
# The ratio of the medians of $1 over those of $2.
ratio() {
    awk -v name="$3" -v a="$(medianOf 1 "$1")" -v b="$(medianOf 1 "$2")" \
        -v c="$(medianOf 3 "$1")" -v d="$(medianOf 3 "$2")" \
        'BEGIN { printf "  %-11s %7.2f    %7.2f\n", name, a / b, c / d }'
}
echo "ratios:"
ratio ombrel bare "Ombrel/GTK"
ratio toolkit bare "wx/GTK"
ratio ombrel toolkit "Ombrel/wx"
