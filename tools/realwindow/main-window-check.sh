#!/bin/bash
# Drives the real program's main window on a virtual X screen (Xvfb) with
# xdotool like a user, with a sample film, and checks the screenshots:
#  - the window made larger shows the film's picture larger, whole and
#    centred;
#  - on the frozen picture a plain click and a right click leave the
#    excerpt's frame where it was;
#  - dragging the excerpt's corner moves its frame by the amount dragged;
#  - a damaged file opened after a good one leaves the good one's caption
#    and picture.
# Usage: main-window-check.sh PROGRAM FILM [SCREENSHOT_FOLDER]
# FILM: a 640 x 480 film (the sample film freier_fall.avi).
# Needs Xvfb, xdotool and ImageMagick (Debian: xvfb, xdotool, imagemagick).
set -euo pipefail

program=${1:?usage: main-window-check.sh PROGRAM FILM [SCREENSHOT_FOLDER]}
film=${2:?usage: main-window-check.sh PROGRAM FILM [SCREENSHOT_FOLDER]}
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
convert=/usr/bin/convert
source "$(dirname "$0")/virtual-screen.sh"

startVirtualScreen 1600x1200

cp "$film" "$work/gut.avi"
# A damaged film: random bytes under a film's name.
head -c 4096 /dev/urandom >"$work/kaputt.avi"

"$program" "$work/gut.avi" >"$work/program.log" 2>&1 &
app=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name 'gut\.avi' | head -1) ||
    { echo "the main window did not show the film:" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowfocus --sync "$main"
# "St&op" stops the film on its first picture.
xdotool key alt+o
sleep 0.5

# place: the main window's place and size, and the client area's top
# (below the menu bar; the client area is 526 high at the smallest size).
place()
{
    eval "$(xdotool getwindowgeometry --shell "$main")"
    winX=$X winY=$Y winW=$WIDTH winH=$HEIGHT
    clientY=$((winY + ${menuBar:-0}))
}
place
menuBar=$((winH - 526))
place

# shoot NAME: the film area (the client area above the track bar) now.
shoot()
{
    sleep 0.7
    place
    import -window root "$work/root.png"
    "$convert" "$work/root.png" -crop "${winW}x$((winH - menuBar - 46))+${winX}+${clientY}" +repage "$shots/$1.png"
}

# pictureSize IMAGE: width and height of what differs from the window's
# background colour (the film's picture) in the film area.
pictureSize()
{
    "$convert" "$1" -bordercolor "$("$convert" "$1" -format '%[pixel:p{0,0}]' info:)" -border 1 -trim \
        -format '%w %h\n' info:
}

# changedBox A B: the box (width height left top) of the pixels that differ.
changedBox()
{
    "$convert" "$1" "$2" -compose difference -composite -threshold 0 -bordercolor black -border 1 -trim \
        -format '%w %h %X %Y\n' info:
}

shoot small
read -r smallW smallH < <("$convert" "$shots/small.png" -format '%w %h\n' info:)
# Wider than twice the smallest window: the picture grows to twice its size
# (the height allows no more) and stands centred, 60 pixels from either side.
# At the screen's top left, so that the whole window is on the screen.
xdotool windowmove "$main" 0 0
xdotool windowsize "$main" 1400 $((menuBar + 1006))
shoot large
read -r largeW largeH < <(pictureSize "$shots/large.png")
read -r areaW areaH < <("$convert" "$shots/large.png" -format '%w %h\n' info:)
echo "picture fills the ${smallW} x ${smallH} film area of the smallest window, $largeW x $largeH of ${areaW} x ${areaH} in the larger one"
((smallW == 640 && smallH == 480)) || fail "the smallest window's film area is ${smallW} x ${smallH}, not 640 x 480"
((areaW == 1400 && areaH == 960)) || fail "the larger window's film area is ${areaW} x ${areaH}, not 1400 x 960"
((largeW == 1280 && largeH == 960)) || fail "the larger window shows the picture at $largeW x $largeH, not 1280 x 960"

# Client coordinates of the picture's top-left corner in the larger window.
ox=60
# Freeze, then draw an excerpt from (300, 300) to (600, 500) of the picture.
xdotool mousemove $((winX + ox + 640)) $((clientY + 800)) click 1
sleep 0.3
xdotool mousemove $((winX + ox + 300)) $((clientY + 300)) mousedown 1
for step in 1 2 3 4 5; do
    xdotool mousemove $((winX + ox + 300 + step * 60)) $((clientY + 300 + step * 40))
done
xdotool mouseup 1
shoot chosen

xdotool mousemove $((winX + ox + 900)) $((clientY + 700)) click 1
xdotool mousemove $((winX + ox + 450)) $((clientY + 400)) click 1
shoot after-click
cmp -s <("$convert" "$shots/chosen.png" rgb:-) <("$convert" "$shots/after-click.png" rgb:-) ||
    fail "a plain click changed the excerpt (after-click.png differs from chosen.png)"
xdotool mousemove $((winX + ox + 900)) $((clientY + 700)) click 3
sleep 0.5
xdotool key Escape
shoot after-right-click
cmp -s <("$convert" "$shots/chosen.png" rgb:-) <("$convert" "$shots/after-right-click.png" rgb:-) ||
    fail "a right click changed the excerpt (after-right-click.png differs from chosen.png)"

# The bottom right corner (599, 499) dragged by 40 and 30: its frame's last
# column and row go from 599 and 499 to 639 and 529 (at twice the film's
# size, 20 and 15 film pixels).
xdotool mousemove $((winX + ox + 599)) $((clientY + 499)) mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove $((winX + ox + 599 + step * 10)) $((clientY + 499 + step * 15 / 2))
done
xdotool mouseup 1
shoot resized
read -r boxW boxH boxX boxY < <(changedBox "$shots/chosen.png" "$shots/resized.png")
right=$((boxX + boxW - 2 - ox)) bottom=$((boxY + boxH - 2))
echo "the excerpt's frame now ends at ($right, $bottom), was (599, 499)"
((right >= 638 && right <= 640 && bottom >= 528 && bottom <= 530)) ||
    fail "the corner dragged by (40, 30) ended at ($right, $bottom), not at (639, 529)"

# A damaged file after the good one: the good one stays, caption and picture.
caption=$(xdotool getwindowname "$main")
xdotool key ctrl+o
sleep 1.5
xdotool type --delay 20 "$work/kaputt.avi"
xdotool key Return
sleep 1.5
import -window root "$shots/message.png"
# No window manager gives the message the keyboard: its window is named
# after the program.
box=$(timeout 10 xdotool search --onlyvisible --name '^[Ss]trobilo$' | head -1) || fail "no message about the damaged file"
[[ -n $box ]] && xdotool windowfocus --sync "$box" && xdotool key Return
shoot after-damaged
[[ $(xdotool getwindowname "$main") == "$caption" ]] ||
    fail "the caption changed to \"$(xdotool getwindowname "$main")\" after the damaged file"
cmp -s <("$convert" "$shots/resized.png" rgb:-) <("$convert" "$shots/after-damaged.png" rgb:-) ||
    fail "the picture changed after the damaged file (after-damaged.png differs from resized.png)"

if ((failures)); then
    echo "main window: $failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "main window: grows, keeps and adjusts the excerpt, survives a damaged file; screenshots in $shots"
