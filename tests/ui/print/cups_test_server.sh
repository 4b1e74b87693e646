#!/bin/bash
# Runs a private CUPS scheduler for the print tests, apart from any system one:
# its own configuration, spool and log folders, reached only through its own
# socket (clients find it by CUPS_SERVER).
#
#   cups_test_server.sh start DIR [pdf]   start; with "pdf" it gets the queues
#   cups_test_server.sh stop DIR          stop it and remove DIR
#
# With "pdf" the server holds two queues: strobilo-pdf, a cups-pdf printer
# that writes into DIR/pdf and is the server's default, and strobilo-closed,
# which rejects every job. Without it the server has no queue at all.
set -euo pipefail

action=$1
dir=$2
pidfile=$dir/cupsd.pid

# cups-pdf reads its per-queue settings from /etc/cups/cups-pdf-NAME.conf,
# NAME taken from the device URI; derive NAME from DIR so that parallel
# build folders never share one.
instance=strobilo-$(printf '%s' "$dir" | md5sum | cut -c1-12)
cups_pdf_conf=/etc/cups/cups-pdf-$instance.conf

ours_running() {
    [[ -f $pidfile ]] || return 1
    local pid
    pid=$(cat "$pidfile")
    [[ -r /proc/$pid/cmdline ]] && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -qF "$dir/etc/cupsd.conf"
}

stop() {
    if ours_running; then
        local pid
        pid=$(cat "$pidfile")
        kill "$pid"
        for _ in $(seq 50); do
            [[ -d /proc/$pid ]] || break
            sleep 0.1
        done
        [[ -d /proc/$pid ]] && kill -9 "$pid"
    fi
    rm -f "$cups_pdf_conf"
    rm -rf "$dir"
}

start() {
    local with_queues=${1:-}
    stop
    mkdir -p "$dir"/{etc,spool,tmp,cache,state,log,pdf,cups-pdf-spool,client}
    # The filters run as lp: they must reach the spool through every parent
    # and write their temporary files.
    chmod 755 "$dir"
    chown root:lp "$dir/tmp"
    chmod 1770 "$dir/tmp"
    export CUPS_SERVER=$dir/cupsd.sock

    cat > "$dir/etc/cupsd.conf" <<CONF
Listen $CUPS_SERVER
Browsing No
BrowseLocalProtocols none
WebInterface No
LogLevel warn
MaxLogSize 0
DefaultShared No
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
    # A private default for the clients as well, so that no lpoptions file
    # of this machine picks another default printer.
    : > "$dir/client/lpoptions"

    setsid cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        < /dev/null > "$dir/log/cupsd.out" 2>&1 &
    echo $! > "$pidfile"

    answers() { lpstat -r 2> /dev/null | grep -q "is running"; }
    for _ in $(seq 100); do
        answers && break
        ours_running || { cat "$dir/log/"* >&2; echo "cupsd did not start" >&2; exit 1; }
        sleep 0.1
    done
    answers || { echo "cupsd does not answer on $CUPS_SERVER" >&2; exit 1; }

    [[ $with_queues == pdf ]] || return 0
    if ((EUID != 0)); then
        echo "the cups-pdf queue needs root: its settings go to $cups_pdf_conf" >&2
        exit 1
    fi

    cat > "$cups_pdf_conf" <<CONF
Out $dir/pdf
Spool $dir/cups-pdf-spool
AnonDirName $dir/pdf
Label 0
Grp root
CONF
    local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    lpadmin -p strobilo-pdf -E -v "cups-pdf:/$instance" -P "$ppd"
    lpadmin -p strobilo-closed -E -v "cups-pdf:/$instance" -P "$ppd"
    cupsreject strobilo-closed
    lpadmin -d strobilo-pdf
    lpstat -d -p
}

case $action in
    start) start "${3:-}" ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop DIR [pdf]" >&2; exit 2 ;;
esac
