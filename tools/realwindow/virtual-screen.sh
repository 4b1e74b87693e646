# Sourced by the scripts that drive the real program on a virtual X screen.
# Gives them a temporary folder `work` (removed on exit with the program
# `app` and the screen), `fail` to count failed checks, and
# `startVirtualScreen WIDTHxHEIGHT`, which starts Xvfb and points the
# program at it, with its settings under `work` so each run starts from the
# defaults and the user's own settings stay untouched.
# Needs Xvfb (Debian: xvfb).

work=$(mktemp -d)
xvfb='' app=''
cleanup()
{
    [[ -n $app ]] && kill "$app" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
# What every failure message names first, e.g. the screen scale checked.
failContext=${failContext:-}
fail()
{
    echo "FAIL${failContext:+ ($failContext)}: $*" >&2
    failures=$((failures + 1))
}

startVirtualScreen()
{
    # Xvfb picks a free display itself and writes its number to fd 3.
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [[ -s $work/display ]] && break
        sleep 0.1
    done
    [[ -s $work/display ]] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$(cat "$work/display")
    export QT_QPA_PLATFORM=xcb
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
}
