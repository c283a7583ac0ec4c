#!/usr/bin/env bash
# The library screen's "Baixar de Fontes Externas" in the Release program, against a loopback
# catalogue server (feed_server.py, every body made while it is sent): a feed of 1,000,000 items
# (about 192 MB) with and without Content-Length, a feed of 600 MB, a feed listing one real
# package of 600 MB, one listing a 600 MB file that is not a package (refused, its temporary
# file removed), and one listing a 5 MB package sent at 1 Mbit/s (about 40 s, and never silent).
# For each it prints how long the run took from the click to the end of the
# listing that follows it, the longest stall of the window, the stalls over 100 ms and the peak
# resident memory during the run.
#
#   bench/program/catalogue_download.sh            builds build-bench/ first
#   BENCH_SKIP_BUILD=1 bench/program/catalogue_download.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -n "${BENCH_SKIP_BUILD:-}" ] || bench_build
work="$(mktemp -d /tmp/trovaleza-bench-catalogo.XXXXXX)"
/usr/bin/python3 "$BENCH_ROOT/bench/program/feed_server.py" "$work/port" 1200 &
server=$!
bench_display
trap 'bench_cleanup; kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 300); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
port="$(cat "$work/port")"

# Window coordinates in the 1280x800 window: the bottom bar's "Cordéis" tab, and the library
# title bar's download button.
tab_x=387 tab_y=764
download_x=1183 download_y=21

run_scenario() {
    local path="$1" home="$work/home" log="$work/stall.log"
    bench_home "$home"
    printf '{\n  "StoragePath": "%s",\n  "StoragePathDefinido": true,\n  "FontesCordelsRemotas": ["http://127.0.0.1:%s/%s"]\n}\n' \
        "$home/Documents/Trovaleza" "$port" "$path" >"$home/.config/trovaleza/config.json"
    bench_start "$log"
    bench_wait_window 60
    sleep 3
    bench_click "$tab_x" "$tab_y"
    sleep 2
    local from to scans i
    scans="$(grep -c 'Escaneando projetos' "$log.out" || true)"
    from="$(bench_now)"
    bench_click "$download_x" "$download_y"
    # The run ends with a new listing of the library.
    for i in $(seq 1800); do
        [ "$(grep -c 'Escaneando projetos' "$log.out" || true)" -gt "$scans" ] && break
        sleep 0.1
    done
    sleep 0.5
    to="$(bench_now)"
    printf '%-28s run %5.1f s; %s\n' "$path" "$(echo "($to - $from - 500) / 1000" | bc -l)" \
        "$(bench_summary "$log" "$from" "$to")"
    grep -o 'Erro \(na fonte\|ao baixar\) [^[]*' "$log.out" | head -1 | sed 's/^/    /' || true
    ls -l "$home/Documents/Trovaleza/baixados" 2>/dev/null | awk '$5 > 1000000 { print "    saved " $9 ", " $5 " bytes" }'
    [ -n "${BENCH_SHOT:-}" ] && import -window root "$work/../catalogo-$(echo "$path" | tr -c 'a-z0-9' '_').png"
    bench_stop >/dev/null
    [ -z "${BENCH_KEEP_LOG:-}" ] || cp "$log.out" "$BENCH_KEEP_LOG"
}

# BENCH_SCENARIOS picks some of them, separated by blanks.
for scenario in ${BENCH_SCENARIOS:-feed-1m.json feed-1m.json?sem-tamanho feed-600mb.json feed-pacote.json feed-falso.json feed-lento.json}; do
    run_scenario "$scenario"
done
