#!/usr/bin/env bash
# A private CUPS server for tests: configuration, socket, spool and logs in one folder, never the
# system's printers. It holds a disabled raw queue "trovaleza-test" on file:///dev/null, the
# default printer, so jobs stay queued and their spool files keep the exact bytes that were sent.
#
#   private_cupsd.sh start <folder>   starts it; prints the value for CUPS_SERVER
#   private_cupsd.sh reset <folder>   on a running one: drops every job and printer and adds the
#                                     queue again, as after a start
#   private_cupsd.sh stop <folder>    stops it by its process id
#
# cupsd refuses to run its jobs as root, so it runs them as "lp": the folders it writes are
# writable by the group lp.
set -euo pipefail

command=${1:-}
dir=${2:-}
if [ -z "$command" ] || [ -z "$dir" ]; then
    echo "Uso: $0 start|stop <pasta>" >&2
    exit 2
fi
dir=$(mkdir -p "$dir" && cd "$dir" && pwd)
socket="$dir/cups.sock"

stop() {
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        if kill "$pid" 2>/dev/null; then
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        rm -f "$dir/cupsd.pid"
    fi
}

add_queue() {
    lpadmin -p trovaleza-test -E -v file:///dev/null
    lpadmin -d trovaleza-test
    cupsdisable trovaleza-test
}

case "$command" in
stop)
    stop
    exit 0
    ;;
reset)
    export PATH="$PATH:/usr/sbin"
    export CUPS_SERVER="$socket"
    if ! lpstat -r >/dev/null 2>&1; then
        echo "O cupsd privado não responde em $socket" >&2
        exit 1
    fi
    cancel -a -x >/dev/null 2>&1 || true
    for printer in $(lpstat -e 2>/dev/null); do
        lpadmin -x "$printer"
    done
    add_queue
    echo "$socket"
    exit 0
    ;;
start) ;;
*)
    echo "Comando desconhecido: $command" >&2
    exit 2
    ;;
esac

export PATH="$PATH:/usr/sbin"
for tool in cupsd lpadmin cupsdisable lpstat; do
    if ! command -v "$tool" >/dev/null; then
        echo "Falta $tool: rode ./scripts/setup.sh --tests" >&2
        exit 1
    fi
done

stop
rm -rf "$dir/etc" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$socket"
mkdir -p "$dir/etc/ppd" "$dir/etc/ssl" "$dir/spool/tmp" "$dir/cache" "$dir/state/certs" "$dir/log"
chgrp -R lp "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/etc"
chmod -R g+rwX "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/etc"
chmod 0755 "$dir"

cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
MaxLogSize 0
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
JobRetryInterval 3600
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF

cat >"$dir/etc/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
ServerRoot $dir/etc
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/tmp
ServerKeychain $dir/etc/ssl
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
FileDevice Yes
CONF

cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"

export CUPS_SERVER="$socket"
for _ in $(seq 100); do
    [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
    if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
        echo "O cupsd privado não iniciou:" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
        exit 1
    fi
    sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
    echo "O cupsd privado não respondeu em $socket" >&2
    stop
    exit 1
fi

add_queue
echo "$socket"
