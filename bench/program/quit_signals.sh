#!/usr/bin/env bash
# How the program ends on the signals a terminal or a session sends: for each of SIGINT, SIGHUP
# and SIGTERM, ROUNDS runs that open a copy of the blank booklet, add a page, click "Salvar" and
# send the signal DELAY seconds after the click. Prints, per signal, the runs that exited with 0,
# the runs whose package holds the added page, and what the runs left in their temporary folders.
#
#   BENCH_BUILD=<build folder> ROUNDS=5 DELAY=0.01 bench/program/quit_signals.sh
# SHOT=1 only saves a screenshot of the editor (to find the buttons) and stops.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# Job control: without it a background program starts with SIGINT ignored, unlike one started
# from a terminal.
set -m
ROUNDS="${ROUNDS:-5}"
DELAY="${DELAY:-0.01}"
WORK="$(mktemp -d /tmp/quit_signals.XXXXXX)"
# Window coordinates of the editor's buttons at 1280 x 800 (from SHOT=1).
ADD_X="${ADD_X:-0}" ADD_Y="${ADD_Y:-0}" SAVE_X="${SAVE_X:-0}" SAVE_Y="${SAVE_Y:-0}"

one_run() {
    local signal="$1" round="$2"
    local dir="$WORK/$signal-$round"
    mkdir -p "$dir/tmp"
    bench_home "$dir/home"
    printf '{\n  "StoragePath": "%s",\n  "StoragePathDefinido": true,\n  "AutosaveEnabled": false,\n  "IniciarMaximizado": false\n}\n' \
        "$dir/home/Documents/Trovaleza" >"$HOME/.config/trovaleza/config.json"
    cp "$BENCH_ROOT/assets/templates/Novo_Cordel.crd" "$dir/livro.crd"
    local before
    before="$(bench_pages_of "$dir/livro.crd")"
    TMPDIR="$dir/tmp" bench_start "$dir/log" "$dir/livro.crd"
    bench_wait_editor
    # The booklet opens and the carousel settles (slow on a loaded machine).
    sleep "${SETTLE:-8}"
    if [ -n "${SHOT:-}" ]; then
        import -window "$BENCH_WINDOW" "$WORK/editor.png"
        echo "screenshot: $WORK/editor.png"
        bench_stop >/dev/null
        return 0
    fi
    bench_click "$ADD_X" "$ADD_Y"
    sleep 1
    bench_click "$SAVE_X" "$SAVE_Y"
    sleep "$DELAY"
    kill -s "$signal" "$BENCH_PID" 2>/dev/null || true
    local code=0
    wait "$BENCH_PID" 2>/dev/null || code=$?
    BENCH_PID=
    local after left
    after="$(bench_pages_of "$dir/livro.crd")"
    left="$(find "$dir/tmp" -mindepth 1 -maxdepth 1 -regextype posix-extended \
        -regex '.*/(Trovaleza_)?[0-9]+' | wc -l)"
    local size
    size="$(du -sk "$dir/tmp" | cut -f1)"
    echo "$signal round $round: exit $code, pages $before -> $after, working folders left $left ($size KiB)"
    [ "$code" = 0 ] && EXITED_0=$((EXITED_0 + 1))
    [ "$after" = $((before + 1)) ] && SAVED=$((SAVED + 1))
    LEFT=$((LEFT + left))
}

bench_display
for signal in INT HUP TERM; do
    EXITED_0=0 SAVED=0 LEFT=0
    for round in $(seq "$ROUNDS"); do
        one_run "$signal" "$round"
        [ -n "${SHOT:-}" ] && exit 0
    done
    echo "SIG$signal: exit 0 in $EXITED_0/$ROUNDS, the added page saved in $SAVED/$ROUNDS, working folders left: $LEFT"
done
rm -rf "$WORK"
