#!/usr/bin/env bash
# Shared helpers for benchmarks of the whole program: the Release program on a virtual display,
# with the host's stall probe (TROVALEZA_STALL_LOG) logging how long the UI thread kept the window
# from answering and the resident memory. Source this file from a scenario script.
#
#   bench_build                      builds the Release program into $BENCH_BUILD (build-bench/)
#   bench_home <dir> [storage]       a fresh HOME with a config.json whose storage folder is set
#   bench_display                    starts a private Xvfb and exports DISPLAY
#   bench_start <log> [args…]        starts the program with the probe; sets BENCH_PID
#   bench_wait_window [seconds]      waits for the main window; sets BENCH_WINDOW
#   bench_click <x> <y>              clicks at window coordinates
#   bench_now                        epoch milliseconds (the probe's clock)
#   bench_wait_quiet <log>           waits until the program has answered for 3 s in a row
#   bench_stop                       SIGTERM, then waits (reports how long the exit took)
#   bench_summary <log> [from] [to]  longest stall, stalls over 100 ms, peak memory in a window
#   bench_open_booklet <pages> <log> makes a booklet of that many inner pages in the storage
#                                    folder, opens it in the program and waits until it is quiet
#   bench_pages_of <package>        prints the number of inner pages its projeto.json holds
#   bench_wait_editor                waits for the editor's window; sets BENCH_WINDOW
#   bench_read_aloud <log> <label> <x> <y> [shot]
#                                    presses the voice tools' play button and reports 15 s
set -euo pipefail
BENCH_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BENCH_BUILD="${BENCH_BUILD:-$BENCH_ROOT/build-bench}"

bench_build() {
    CMAKE_BUILD_TYPE=Release TROVALEZA_BUILD_DIR="$BENCH_BUILD" "$BENCH_ROOT/scripts/build.sh" \
        -DTROVALEZA_BUILD_TESTS=OFF -DTROVALEZA_BUILD_BENCH=ON >/dev/null
}

bench_now() { date +%s%3N; }

bench_home() {
    local home="$1" storage="${2:-$1/Documents/Trovaleza}"
    rm -rf "$home"
    mkdir -p "$home/.config/trovaleza" "$storage"
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    printf '{\n  "StoragePath": "%s",\n  "StoragePathDefinido": true\n}\n' "$storage" \
        >"$home/.config/trovaleza/config.json"
}

bench_display() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
        BENCH_XVFB=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do
            xdpyinfo >/dev/null 2>&1 && { trap 'bench_cleanup' EXIT; return 0; }
            sleep 0.1
        done
    done
    echo "no virtual display" >&2
    return 1
}

bench_cleanup() {
    [ -n "${BENCH_PID:-}" ] && kill "$BENCH_PID" 2>/dev/null || true
    [ -n "${BENCH_XVFB:-}" ] && kill "$BENCH_XVFB" 2>/dev/null || true
}

bench_start() {
    local log="$1"
    shift
    rm -f "$log"
    TROVALEZA_STALL_LOG="$log" "$BENCH_BUILD/trovaleza" "$@" >"$log.out" 2>&1 &
    BENCH_PID=$!
}

bench_wait_window() {
    local limit="${1:-30}" i
    for i in $(seq $((limit * 10))); do
        BENCH_WINDOW="$(xdotool search --onlyvisible --class '^trovaleza$' 2>/dev/null | head -1)" \
            || true
        [ -n "$BENCH_WINDOW" ] && return 0
        sleep 0.1
    done
    echo "the window did not appear" >&2
    return 1
}

bench_click() {
    xdotool mousemove --window "$BENCH_WINDOW" "$1" "$2" click 1
}

# Opening a long booklet keeps the program busy for a while on a loaded machine.
bench_wait_quiet() {
    local log="$1" now last
    sleep 3
    for _ in $(seq 120); do
        now="$(bench_now)"
        last="$(awk '$1 == "stall" { e = $2 + $3 } END { printf "%.0f\n", e }' "$log")"
        [ $((now - last)) -ge 3000 ] && return 0
        sleep 1
    done
}

bench_stop() {
    local from
    from="$(bench_now)"
    kill -TERM "$BENCH_PID" 2>/dev/null || true
    wait "$BENCH_PID" 2>/dev/null || true
    echo "exit after SIGTERM: $(($(bench_now) - from)) ms"
    BENCH_PID=
}

# Prints the longest stall, the number over 100 ms and the peak resident memory among the log's
# lines whose time lies in [from, to] (epoch ms; whole log by default).
bench_summary() {
    awk -v from="${2:-0}" -v to="${3:-99999999999999}" '
        $1 == "stall" && $2 >= from && $2 <= to {
            if ($3 > longest) { longest = $3; at = $2 }
            if ($3 > 100) over++
        }
        $1 == "rss" && $2 >= from && $2 <= to { if ($4 > peak) peak = $4; if ($3 > rss) rss = $3 }
        $1 == "mark" && $3 == "first-frame" { frame = $2 }
        $1 == "mark" && $3 == "start" { start = $2 }
        END {
            printf "longest stall %d ms", longest
            if (longest > 0 && frame > 0) printf " (at +%.2f s after the first frame)", (at - frame) / 1000
            printf ", stalls over 100 ms: %d, peak memory %d MiB", over, peak
            if (frame > 0 && start > 0) printf ", first frame %.2f s after start", (frame - start) / 1000
            printf "\n"
        }' "$1"
}

# Presses the play button of the tools panel's voice section at window coordinates (x, y) and
# prints, under label, the figures of the 15 s after the press: the summary, each stall over
# 100 ms, the sum of stalls, what the program said of the speech and whether the speech daemon
# was reached (that is, whether the click landed). With BENCH_SHOTS set, keeps a picture of the
# screen 4 s after the press in shot.
bench_read_aloud() {
    local log="$1" label="$2" x="$3" y="$4" shot="${5:-}" press
    press="$(bench_now)"
    bench_click "$x" "$y"
    sleep 4
    [ -z "${BENCH_SHOTS:-}" ] || [ -z "$shot" ] || import -window root "$shot"
    sleep 11
    echo -n "$label (15 s): "
    bench_summary "$log" "$press" $((press + 15000))
    awk -v t="$press" -v end=$((press + 15000)) '
        $1 == "stall" && $2 >= t && $2 <= end { sum += $3 }
        $1 == "stall" && $2 >= t && $2 <= end && $3 > 100 { printf "  stall %d ms at +%.2f s\n", $3, ($2 - t) / 1000 }
        END { printf "  sum of stalls %d ms\n", sum }' "$log"
    grep -h "fala\|som" "$log.out" | sed 's/^/  program: /' | head -5 || true
    [ -f "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" ] &&
        echo "  the speech daemon was reached" || echo "  the speech daemon was not reached"
}

# Makes the bench booklet of `pages` inner pages (every other page with a picture) in the
# storage folder of the current HOME, starts the program on it with the probe logging to `log`,
# and waits for its window and until it has settled.
bench_open_booklet() {
    local pages="$1" log="$2" booklet
    booklet="$("$BENCH_BUILD/bench/editor_bench" --booklet "$pages" "$HOME/Documents/Trovaleza" |
        tail -1)"
    bench_start "$log" "$booklet"
    bench_wait_window 60
    bench_wait_quiet "$log"
}

bench_pages_of() {
    python3 - "$1" <<'PY'
import json, sys, zipfile
try:
    print(len(json.loads(zipfile.ZipFile(sys.argv[1]).read("projeto.json"))["Paginas"]))
except Exception:
    print(-1)
PY
}

bench_wait_editor() {
    local i
    for i in $(seq 1200); do
        BENCH_WINDOW="$(xdotool search --onlyvisible --name '^Trovaleza - Editor$' 2>/dev/null |
            head -1)" || true
        [ -n "$BENCH_WINDOW" ] && return 0
        sleep 0.1
    done
    echo "the window did not appear" >&2
    return 1
}
