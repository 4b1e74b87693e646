#!/bin/bash
# Checks a built Debian package as a user would meet it:
#   tools/package/check-package.sh PACKAGE.deb [ROOT]
# The desktop entry and the AppStream file are validated; the package is
# installed with apt-get (into the Debian system at ROOT through chroot when
# given, e.g. a fresh debootstrap, else on this machine); then
# strobilo-batch --version, a strip of an installed sample film, and
# strobilo opening a sample film under Xvfb (a screenshot is kept beside the
# package) must work.
set -euo pipefail
deb=$(realpath "$1")
root=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends Recommends
dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work/tree/usr/share/applications/strobilo.desktop"
appstreamcli validate --no-net "$work/tree/usr/share/metainfo/de.strobilo.Strobilo.metainfo.xml"

# Runs a command on the system under test.
on_system() {
    if [[ -n "$root" ]]; then
        chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"
    else
        "$@"
    fi
}

echo "== installing with apt-get"
if [[ -n "$root" ]]; then
    cp "$deb" "$root/tmp/"
    for fs in proc sys dev; do mountpoint -q "$root/$fs" || mount --bind "/$fs" "$root/$fs"; done
    trap 'for fs in proc sys dev; do umount -l "$root/$fs" 2>/dev/null || true; done; rm -rf "$work"' EXIT
    on_system apt-get update -qq
    on_system env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "/tmp/$(basename "$deb")" >/dev/null
    # Only for the check itself: a virtual screen and a screenshot tool.
    on_system env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb x11-apps xauth xdotool >/dev/null
else
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$deb" >/dev/null
fi

echo "== strobilo-batch"
on_system strobilo-batch --version
on_system strobilo-batch strip /usr/share/strobilo/freier_fall.avi -o /tmp/strobilo-check.png --time-lapse 4
on_system strobilo-batch strip /usr/share/strobilo/pendel.mpg -o /tmp/strobilo-check.pdf --time-lapse 2
on_system test -s /tmp/strobilo-check.png
on_system test -s /tmp/strobilo-check.pdf
on_system man -w strobilo-batch >/dev/null 2>&1 || on_system test -s /usr/share/man/man1/strobilo-batch.1.gz

echo "== strobilo under Xvfb"
# The film is named as the desktop entry's Exec=strobilo %f names it: by a
# full path, here with blanks and umlauts. The main window's title must
# carry that name, so the film was opened.
cat > "${root}/tmp/strobilo-window-check.sh" <<'INNER'
set -eu
film="/tmp/Schwingung mit Ümläuten.mpg"
cp /usr/share/strobilo/pendel.mpg "$film"
strobilo "$film" > /tmp/strobilo-run.log 2>&1 &
program=$!
for _ in $(seq 40); do
    xdotool search --name "Schwingung mit Ümläuten.mpg" >/dev/null 2>&1 && break
    sleep 0.5
done
sleep 1
xwd -root -silent > /tmp/strobilo-screen.xwd
found=$(xdotool search --name "Schwingung mit Ümläuten.mpg" getwindowname 2>/dev/null || true)
kill "$program"
echo "window: $found"
test -n "$found"
INNER
on_system xvfb-run -a -s "-screen 0 1024x768x24" sh /tmp/strobilo-window-check.sh
shot=$(dirname "$deb")/strobilo-installed.xwd
cp "${root}/tmp/strobilo-screen.xwd" "$shot"
echo "screenshot: $shot"
echo "== all checks passed"
