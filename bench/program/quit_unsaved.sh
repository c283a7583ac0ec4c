#!/usr/bin/env bash
# How the program ends with an edit no save has written: for each way out (the window's close
# button, SIGTERM, SIGINT, SIGHUP), ROUNDS runs that open a copy of the blank booklet, add a page
# (no "Salvar") and take that way out WAIT seconds later. Prints, per way, the runs that ended
# with 0, the runs whose package holds the added page, the runs still open 15 s later (the close
# question) and the time from the way out to the end of the process.
#
#   BENCH_BUILD=<build folder> AUTOSAVE=true ROUNDS=3 ADD_X=.. ADD_Y=.. bench/program/quit_unsaved.sh
# SHOT=1 only saves a screenshot of the editor (to find the "Nova Pág" tile) and stops.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# Job control: without it a background program starts with SIGINT ignored.
set -m
ROUNDS="${ROUNDS:-3}"
WAIT="${WAIT:-1.5}"
AUTOSAVE="${AUTOSAVE:-true}"
WORK="$(mktemp -d /tmp/quit_unsaved.XXXXXX)"
ADD_X="${ADD_X:-0}" ADD_Y="${ADD_Y:-0}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

one_run() {
    local way="$1" round="$2"
    local dir="$WORK/$way-$round"
    mkdir -p "$dir/tmp"
    bench_home "$dir/home"
    printf '{\n  "StoragePath": "%s",\n  "StoragePathDefinido": true,\n  "AutosaveEnabled": %s,\n  "AutosaveIntervalSeconds": 3600,\n  "IniciarMaximizado": false\n}\n' \
        "$dir/home/Documents/Trovaleza" "$AUTOSAVE" >"$HOME/.config/trovaleza/config.json"
    cp "$BENCH_ROOT/assets/templates/Novo_Cordel.crd" "$dir/livro.crd"
    local before
    before="$(bench_pages_of "$dir/livro.crd")"
    TMPDIR="$dir/tmp" bench_start "$dir/log" "$dir/livro.crd"
    bench_wait_editor
    sleep "${SETTLE:-8}"
    if [ -n "${SHOT:-}" ]; then
        import -window "$BENCH_WINDOW" "$WORK/editor.png"
        echo "screenshot: $WORK/editor.png"
        bench_stop >/dev/null
        return 0
    fi
    bench_click "$ADD_X" "$ADD_Y"
    sleep "$WAIT"
    local from
    from="$(bench_now)"
    if [ "$way" = CLOSE ]; then
        # Timed from the request's sending: the interpreter's start is not the program's.
        from="$(python3 "$HERE/close_window.py" "$BENCH_WINDOW")"
    else
        kill -s "$way" "$BENCH_PID" 2>/dev/null || true
    fi
    local i open=1
    for i in $(seq 150); do
        kill -0 "$BENCH_PID" 2>/dev/null || { open=0; break; }
        sleep 0.1
    done
    local took=$(($(bench_now) - from))
    if [ "$open" = 1 ]; then
        [ -n "${SHOT_QUESTION:-}" ] && import -window root "$WORK/question-$way-$round.png"
        kill -KILL "$BENCH_PID" 2>/dev/null || true
    fi
    local code=0
    wait "$BENCH_PID" 2>/dev/null || code=$?
    BENCH_PID=
    local after
    after="$(bench_pages_of "$dir/livro.crd")"
    if [ "$open" = 1 ]; then
        echo "$way round $round: still open 15 s later, pages $before -> $after"
        STILL_OPEN=$((STILL_OPEN + 1))
    else
        echo "$way round $round: exit $code after $took ms, pages $before -> $after"
        if [ "$code" = 0 ]; then EXITED_0=$((EXITED_0 + 1)); fi
        TIMES="$TIMES $took"
    fi
    if [ "$after" = $((before + 1)) ]; then SAVED=$((SAVED + 1)); fi
}

bench_display
echo "load: $(uptime | sed 's/.*load average: //'), autosave $AUTOSAVE"
for way in CLOSE TERM INT HUP; do
    EXITED_0=0 SAVED=0 STILL_OPEN=0 TIMES=""
    for round in $(seq "$ROUNDS"); do
        one_run "$way" "$round"
        [ -n "${SHOT:-}" ] && exit 0
    done
    echo "$way: exit 0 in $EXITED_0/$ROUNDS, the added page saved in $SAVED/$ROUNDS, still open (asking) in $STILL_OPEN/$ROUNDS, way out -> end (ms):$TIMES"
done
[ -n "${KEEP:-}" ] && echo "kept: $WORK" || rm -rf "$WORK"
