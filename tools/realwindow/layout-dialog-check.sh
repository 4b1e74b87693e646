#!/bin/bash
# Opens the layout dialog of the real program on a virtual X screen (Xvfb)
# at a given screen scale, drives it with xdotool like a user, and checks
# the screenshots:
#  - the live preview: choosing "Vertikal" turns the preview's green bands
#    into blue ones at once, while the dialog stays open, "Horizontal" turns
#    them back, and "Überlagerung" leaves the figures on the background;
#  - the radio groups: each group's frame lines run unbroken (no item sits
#    on them) and a gap of background separates every item's text from the
#    right-hand frame line, for both sets of direction texts.
# Usage: layout-dialog-check.sh PROGRAM [SCALE] [SCREENSHOT_FOLDER]
# Needs Xvfb, xdotool and ImageMagick (Debian: xvfb, xdotool, imagemagick).
set -euo pipefail

program=${1:?usage: layout-dialog-check.sh PROGRAM [SCALE] [SCREENSHOT_FOLDER]}
scale=${2:-1}
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
convert=/usr/bin/convert
failContext="scale $scale"
source "$(dirname "$0")/virtual-screen.sh"
startVirtualScreen 2400x1600
export QT_SCALE_FACTOR=$scale

"$program" >"$work/program.log" 2>&1 &
app=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Strobilo$' | head -1) ||
    { echo "the main window did not appear:" >&2; cat "$work/program.log" >&2; exit 1; }
# No window manager: give the main window the keyboard, then "&Layout".
xdotool windowfocus --sync "$main"
xdotool key alt+l
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Layout$' | head -1) ||
    { echo "the layout dialog did not open" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$dialog")"
dialogX=$X dialogY=$Y
[[ $WIDTH -eq $((452 * scale)) && $HEIGHT -eq $((450 * scale)) ]] ||
    fail "dialog is ${WIDTH}x${HEIGHT}, not 452x450 at scale $scale"

# shoot NAME: the dialog window as it is on the screen now.
shoot()
{
    sleep 0.7
    import -window root "$work/root.png"
    "$convert" "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${dialogX}+${dialogY}" +repage "$shots/$1-scale$scale.png"
}

# crop IMAGE X Y W H (dialog coordinates at scale 1) into box.png.
crop()
{
    "$convert" "$1" -crop "$(($4 * scale))x$(($5 * scale))+$(($2 * scale))+$(($3 * scale))" +repage "$work/box.png"
}

# count IMAGE X Y W H COLOUR: pixels of exactly that colour in the box.
count()
{
    crop "$1" "$2" "$3" "$4" "$5"
    "$convert" "$work/box.png" -fill black +opaque "$6" -fill white -opaque "$6" \
        -format '%[fx:round(mean*w*h)]' info:
}

green='rgb(192,255,192)' blue='rgb(192,192,255)'
preview=(168 72 269 269)

shoot opened
image=$shots/opened-scale$scale.png
[[ $(count "$image" "${preview[@]}" "$green") -gt 1000 ]] || fail "preview shows no green bands when opened"

# "Vertikal": the second item of "Orientierung" (group at 16, 56).
xdotool mousemove $((dialogX + 28 * scale)) $((dialogY + 100 * scale)) click 1
shoot vertical
image=$shots/vertical-scale$scale.png
[[ $(count "$image" "${preview[@]}" "$blue") -gt 1000 ]] || fail "preview not redrawn after \"Vertikal\": no blue bands"
[[ $(count "$image" "${preview[@]}" "$green") -eq 0 ]] || fail "preview not redrawn after \"Vertikal\": green bands left"

# In screen pixels: colours IMAGE X Y W H, how many distinct colours the
# box holds; pixel IMAGE X Y, the colour of one pixel.
colours()
{
    "$convert" "$1" -crop "${4}x${5}+${2}+${3}" +repage -format '%k' info:
}

pixel()
{
    "$convert" "$1" -crop "1x1+${2}+${3}" +repage -format '%[pixel:p{0,0}]' info:
}

# The frame of a radio group (place and size in the dialog at scale 1). Below
# the caption, the first row across the frame that is not plain dialog
# background must be the frame's top line, one colour from end to end: an
# item sitting on the line breaks it. Likewise the last such row is the
# bottom line. Between them, the three columns before the right frame line
# and its shading must hold nothing but background: no item's text comes
# that close.
check_group()
{
    local image=$1 name=$2
    local x=$(($3 * scale)) y=$(($4 * scale)) w=$(($5 * scale)) h=$(($6 * scale))
    local left=$((x + 6 * scale)) across=$((w - 12 * scale))
    local background row top='' bottom=''
    background=$(pixel "$image" $((x - 3 * scale)) $((y + h / 2)))
    for ((row = y + 15 * scale; row < y + h / 2; row++)); do
        [[ $(colours "$image" $left $row $across 1) -eq 1 && $(pixel "$image" $left $row) == "$background" ]] && continue
        [[ $(colours "$image" $left $row $across 1) -eq 1 ]] && top=$row
        break
    done
    for ((row = y + h - 1; row > y + h / 2; row--)); do
        [[ $(colours "$image" $left $row $across 1) -eq 1 && $(pixel "$image" $left $row) == "$background" ]] && continue
        [[ $(colours "$image" $left $row $across 1) -eq 1 ]] && bottom=$row
        break
    done
    if [[ -z $top || -z $bottom ]]; then
        fail "$name: a frame line is broken (an item sits on it)"
        return
    fi
    [[ $(colours "$image" $((x + w - 7 * scale)) $((top + 3 * scale)) $((3 * scale)) $((bottom - top - 6 * scale))) -eq 1 ]] ||
        fail "$name: an item's text runs up to the right frame line"
}

# Both sets of direction texts: "Vertikal" is shown, then "Horizontal".
xdotool mousemove $((dialogX + 28 * scale)) $((dialogY + 83 * scale)) click 1
shoot horizontal
for orientation in vertical horizontal; do
    image=$shots/$orientation-scale$scale.png
    check_group "$image" Orientierung 16 56 137 90
    check_group "$image" Bildfolge 16 153 137 57
    check_group "$image" Zeitstempel 16 217 137 57
    check_group "$image" Hintergrundmuster 16 281 137 89
    check_group "$image" Pixelformat 16 377 137 57
done
image=$shots/horizontal-scale$scale.png
[[ $(count "$image" "${preview[@]}" "$green") -gt 1000 ]] || fail "preview not redrawn after \"Horizontal\": no green bands"

# "Überlagerung", the fourth item: no bands, the figures on the white background.
xdotool mousemove $((dialogX + 28 * scale)) $((dialogY + 134 * scale)) click 1
shoot overlay
image=$shots/overlay-scale$scale.png
[[ $(count "$image" "${preview[@]}" "$green") -eq 0 ]] || fail "preview not redrawn after \"Überlagerung\": green bands left"
[[ $(count "$image" "${preview[@]}" 'rgb(255,255,255)') -gt $((40000 * scale * scale)) ]] ||
    fail "preview after \"Überlagerung\" is not mostly background"

if ((failures)); then
    echo "layout dialog at scale $scale: $failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "layout dialog at scale $scale: live preview and frames fine; screenshots in $shots"
