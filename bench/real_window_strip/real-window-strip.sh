#!/bin/bash
# The strip of a 1920 x 1080 H.264 film with B-frames (300 frames) made in
# the real program's window on a virtual X screen (Xvfb), driven with
# xdotool like a user, against strobilo-batch strip of the same film: the
# default band over every frame, the defaults of a fresh user. The window's
# time runs from the key that starts the strip ("&Streifen", Alt+S) to the
# result window with its save question (the program's second window)
# being mapped; the program is started and the film opened before the clock
# starts.
#
# Runs are interleaved (batch, window, batch, window ...), so that other work
# on the machine weighs on both alike; the ratio is the median of the pairs'
# ratios, given with their least and most, and the load before and after.
#
# Usage: real-window-strip.sh PROGRAM BATCH [FOLDER] [ROUNDS]
# PROGRAM: build/bin/strobilo, BATCH: build/bin/strobilo-batch; FOLDER keeps
# the film (default: a temporary folder); 5 rounds by default.
# Needs Xvfb, xdotool and xev (Debian: xvfb, xdotool, x11-utils).
set -euo pipefail

program=${1:?usage: real-window-strip.sh PROGRAM BATCH [FOLDER] [ROUNDS]}
batch=${2:?usage: real-window-strip.sh PROGRAM BATCH [FOLDER] [ROUNDS]}
folder=${3:-}
rounds=${4:-5}
source "$(dirname "$0")/../../tools/realwindow/virtual-screen.sh"
[[ -n $folder ]] || folder=$work
mkdir -p "$folder"

film=$folder/window_1920x1080.mp4
if [[ ! -s $film ]]; then
    echo "making the film $film (1920 x 1080, 300 frames, H.264 with B-frames)"
    ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 300 -c:v libx264 \
        -preset veryfast -bf 3 -pix_fmt yuv420p "$film"
fi

startVirtualScreen 1600x1200

now() { date +%s.%N; }

# One strip in the window; prints its seconds.
windowRun()
{
    cp "$film" "$work/film.mp4"
    "$program" "$work/film.mp4" >"$work/program.log" 2>&1 &
    app=$!
    local main
    main=$(timeout 60 xdotool search --sync --onlyvisible --name 'film\.mp4' | head -1) ||
        { echo "the main window did not show the film:" >&2; cat "$work/program.log" >&2; return 1; }
    xdotool windowfocus --sync "$main"
    # "St&op": the film stands on its first picture, as a user starts a strip.
    xdotool key alt+o
    sleep 1
    # The result window's mapping is awaited as an X event, not polled:
    # starting a poller every few milliseconds would take CPU time from the
    # program being timed and add up to its interval to the figure.
    local events watcher start end shown='' line
    exec {events}< <(exec stdbuf -oL xev -root -event substructure)
    watcher=$!
    sleep 0.5
    start=$(now)
    xdotool key alt+s
    while IFS= read -r -t 600 -u "$events" line; do
        [[ $line == MapNotify* ]] || continue
        IFS= read -r -u "$events" line
        [[ $line =~ window\ (0x[0-9a-f]+) ]] && (( BASH_REMATCH[1] != main )) && { shown=${BASH_REMATCH[1]}; break; }
    done
    end=$(now)
    exec {events}<&-
    kill "$watcher" 2>/dev/null || true
    # Nothing is saved: the program is ended at its question.
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null || true
    app=''
    echo "$end - $start" | bc -l
}

batchRun()
{
    local start end
    start=$(now)
    "$batch" strip "$film" -o "$work/strip.bmp" >/dev/null
    end=$(now)
    echo "$end - $start" | bc -l
}

echo "load before: $(uptime)"
ratios=() windows=() batches=()
for ((i = 0; i < rounds; i++)); do
    b=$(batchRun)
    w=$(windowRun)
    batches+=("$b") windows+=("$w")
    ratios+=("$(echo "$w / $b" | bc -l)")
    printf 'round %d: window %.2f s, batch %.2f s, ratio %.2f\n' $((i + 1)) "$w" "$b" "${ratios[-1]}"
done
echo "load after:  $(uptime)"

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
least() { printf '%s\n' "$@" | sort -g | head -1; }
most() { printf '%s\n' "$@" | sort -g | tail -1; }
printf 'strip of 300 frames, real window / strobilo-batch strip: %.2f s / %.2f s = %.2f (%.2f to %.2f), %d rounds\n' \
    "$(median "${windows[@]}")" "$(median "${batches[@]}")" "$(median "${ratios[@]}")" "$(least "${ratios[@]}")" \
    "$(most "${ratios[@]}")" "$rounds"
