#!/bin/bash
# Drives the real program's main window on a virtual X screen (Xvfb) with
# xdotool like a user, sets a scale on the sample film's painted rule and
# checks the screenshots:
#  - "Maßstab setzen …", a line drawn along the rule and "2,0" typed: the
#    line is drawn over the rule with its length beside it;
#  - "Ursprung setzen" and a click: the axes stand there;
#  - hand marking on, a click on the ball: the next frame shows without a
#    mark, the ball's frame again with it;
#  - zoomed in about a point of the line, the line is drawn longer, still
#    through that point;
#  - another film loaded: nothing of the scale is drawn on its picture.
# Usage: picture-measuring-check.sh PROGRAM FILM [SCREENSHOT_FOLDER]
# FILM: the sample film freier_fall.avi (640 x 480), whose rule stands
# upright at x = 290 from y = 60 to y = 440 (2 m).
# Needs Xvfb, xdotool and ImageMagick (Debian: xvfb, xdotool, imagemagick).
set -euo pipefail

program=${1:?usage: picture-measuring-check.sh PROGRAM FILM [SCREENSHOT_FOLDER]}
film=${2:?usage: picture-measuring-check.sh PROGRAM FILM [SCREENSHOT_FOLDER]}
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
convert=/usr/bin/convert
source "$(dirname "$0")/virtual-screen.sh"

startVirtualScreen 1280x1024

cp "$film" "$work/fall.avi"
cp "$film" "$work/noch_einmal.avi"

"$program" "$work/fall.avi" >"$work/program.log" 2>&1 &
app=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name 'fall\.avi' | head -1) ||
    { echo "the main window did not show the film:" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowmove "$main" 0 0
xdotool windowfocus --sync "$main"
# "St&op" stops the film on its first picture.
xdotool key alt+o
sleep 0.5

# The smallest window shows the 640 x 480 picture at the client area's
# top-left corner, below the menu bar (the client area is 526 high).
eval "$(xdotool getwindowgeometry --shell "$main")"
winX=$X winY=$Y
clientY=$((winY + HEIGHT - 526))

# shoot NAME: the film area (640 x 480) now.
shoot()
{
    sleep 0.7
    import -window root "$work/root.png"
    "$convert" "$work/root.png" -crop "640x480+${winX}+${clientY}" +repage "$shots/$1.png"
}

# scaleColoured IMAGE X Y W H: how many pixels of the box are drawn in the
# scale's yellow, which the film itself has nowhere.
scaleColoured()
{
    "$convert" "$1" -crop "${4}x${5}+${2}+${3}" +repage -fx 'r > 0.85 && g > 0.75 && g < 0.95 && b < 0.3' \
        -format '%[fx:round(mean * w * h)]\n' info:
}

# yellowRows IMAGE X W: the first and last row with the scale's yellow
# between columns X and X + W.
yellowRows()
{
    "$convert" "$1" -crop "${3}x480+${2}+0" +repage -fx 'r > 0.85 && g > 0.75 && g < 0.95 && b < 0.3' \
        -bordercolor black -border 1 -trim -format '%[fx:page.y - 1] %[fx:page.y + h - 2]\n' info:
}

# axisColoured IMAGE X Y W H and markColoured: the same for the origin's
# cyan and the hand-set position's green.
axisColoured()
{
    "$convert" "$1" -crop "${4}x${5}+${2}+${3}" +repage -fx 'r < 0.3 && g > 0.75 && b > 0.85' \
        -format '%[fx:round(mean * w * h)]\n' info:
}
markColoured()
{
    "$convert" "$1" -crop "${4}x${5}+${2}+${3}" +repage -fx 'r < 0.55 && g > 0.7 && b < 0.55' \
        -format '%[fx:round(mean * w * h)]\n' info:
}

# ballCentre IMAGE: the middle of the red ball.
ballCentre()
{
    "$convert" "$1" -fx 'r > 0.55 && g < 0.45 && b < 0.4' txt:- |
        awk -F'[,: ]+' '/#FFFFFF/ { x += $1; y += $2; n++ } END { printf "%d %d\n", x / n, y / n }'
}

# A right click freezes the picture and opens the context menu; its sixth
# item that can be chosen is "Maßstab setzen …" (the third, "Abbruch", is
# off while nothing runs).
xdotool mousemove $((winX + 500)) $((clientY + 300)) click 3
sleep 0.5
xdotool key Down Down Down Down Down Return
sleep 0.3
shoot frozen
before=$(scaleColoured "$shots/frozen.png" 280 40 20 420)

# Along the rule, from its foot to its top.
xdotool mousemove $((winX + 290)) $((clientY + 440)) mousedown 1
for y in 400 300 200 100 60; do
    xdotool mousemove $((winX + 290)) $((clientY + y))
done
xdotool mouseup 1
ask=$(timeout 10 xdotool search --sync --onlyvisible --name '^Maßstab$' | head -1) ||
    { fail "no dialog asked for the line's length"; ask=''; }
if [[ -n $ask ]]; then
    import -window root "$shots/length-dialog.png"
    xdotool windowfocus --sync "$ask"
    xdotool key ctrl+a
    xdotool type --delay 30 '2,0'
    xdotool key Return
fi
shoot scale
along=$(scaleColoured "$shots/scale.png" 280 40 20 420)
label=$(scaleColoured "$shots/scale.png" 293 245 80 35)
read -r top bottom < <(yellowRows "$shots/scale.png" 280 20)
echo "scale line: $along yellow pixels along the rule (before: $before), rows $top to $bottom; label: $label"
((before < 10)) || fail "the frozen picture has $before yellow pixels along the rule before any scale"
((along > 350)) || fail "only $along pixels of the line along the rule (scale.png)"
((top >= 52 && top <= 60 && bottom >= 440 && bottom <= 448)) ||
    fail "the line runs from row $top to $bottom, not along the rule from 60 to 440"
((label > 20)) || fail "no length beside the line (scale.png)"

# "Ursprung setzen" (the seventh item) and a click at the rule's foot: the
# axes stand there, x to the right, y upwards.
xdotool windowfocus --sync "$main"
xdotool mousemove $((winX + 500)) $((clientY + 300)) click 3
sleep 0.5
xdotool key Down Down Down Down Down Down Return
sleep 0.3
xdotool mousemove $((winX + 290)) $((clientY + 440)) click 1
shoot origin
xAxis=$(axisColoured "$shots/origin.png" 295 436 20 8)
yAxis=$(axisColoured "$shots/origin.png" 286 416 8 20)
echo "origin: $xAxis pixels of the x axis, $yAxis of the y axis"
((xAxis >= 15 && yAxis >= 15)) || fail "no axes at the rule's foot (origin.png)"

# "Positionen von Hand setzen" (the eighth item), a click on the ball: the
# next frame shows; "," goes back to the ball's frame, where its mark is.
read -r ballX ballY < <(ballCentre "$shots/frozen.png")
xdotool mousemove $((winX + 500)) $((clientY + 300)) click 3
sleep 0.5
xdotool key Down Down Down Down Down Down Down Return
sleep 0.3
xdotool mousemove $((winX + ballX)) $((clientY + ballY)) click 1
shoot next-frame
xdotool windowfocus --sync "$main"
xdotool key comma
shoot mark
ringNext=$(markColoured "$shots/next-frame.png" $((ballX - 12)) $((ballY - 12)) 25 25)
ring=$(markColoured "$shots/mark.png" $((ballX - 12)) $((ballY - 12)) 25 25)
echo "hand-set position at ($ballX, $ballY): $ring pixels of its mark, $ringNext on the next frame"
((ring > 15 && ringNext < 5)) || fail "the mark is not drawn on the ball's frame alone (mark.png, next-frame.png)"

# Ctrl + wheel up about (290, 250): the line grows, still through that point.
xdotool mousemove $((winX + 290)) $((clientY + 250))
xdotool keydown ctrl click 4 click 4 keyup ctrl
shoot zoomed
read -r zoomedTop zoomedBottom < <(yellowRows "$shots/zoomed.png" 270 40)
echo "zoomed: the line runs from row $zoomedTop to $zoomedBottom"
((zoomedTop < 10 && zoomedBottom >= 478)) ||
    fail "zoomed in, the line runs from row $zoomedTop to $zoomedBottom, not past the film area's edges"

# Another film: the scale is gone with the film it belonged to.
xdotool windowfocus --sync "$main"
xdotool key ctrl+o
sleep 1.5
xdotool type --delay 20 "$work/noch_einmal.avi"
xdotool key Return
timeout 30 xdotool search --sync --onlyvisible --name 'noch_einmal\.avi' >/dev/null ||
    fail "the other film did not open"
xdotool windowfocus --sync "$main"
xdotool key alt+o
sleep 0.5
xdotool mousemove $((winX + 500)) $((clientY + 300)) click 1
shoot other-film
left=$(scaleColoured "$shots/other-film.png" 0 0 640 480)
echo "another film: $left yellow pixels"
((left < 10)) || fail "the scale is still drawn on another film (other-film.png)"

if ((failures)); then
    echo "picture measuring: $failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "picture measuring: the scale line drawn on the rule, zoomed with the picture, gone with another film; screenshots in $shots"
