#!/usr/bin/env bash
# The first press of the voice tools' play button, with the system's real speech engine
# (speech-dispatcher) and no sound server: the program opens the example booklet, waits until it
# has settled, then reads the page aloud. Prints the longest stall of the UI thread and the sum of
# all stalls from the press until 15 s later, each stall over 100 ms, whether the speech daemon
# was reached, and how long after the press the program said reading aloud could not be heard
# (when it did).
#
#   bench/program/first_play.sh                   builds the Release program first
#   BENCH_NO_BUILD=1 bench/program/first_play.sh
#   BENCH_DAEMON=1 ...                            the speech daemon is already running at the press
#   BENCH_RUNS=5 ...                              that many runs, one program each
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -n "${BENCH_NO_BUILD:-}" ] || bench_build
work="$(mktemp -d /tmp/trovaleza-first-play.XXXXXX)"
bench_display

# The speech daemon a run spawns (in the run's own XDG_RUNTIME_DIR) goes with it.
# One stuck on an utterance it cannot play ignores SIGTERM.
stop_speech_daemon() {
    local pidfile="${XDG_RUNTIME_DIR:-/nonexistent}/speech-dispatcher/pid/speech-dispatcher.pid"
    local pid
    pid="$(cat "$pidfile" 2>/dev/null)" || return 0
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
}
trap 'stop_speech_daemon; bench_cleanup' EXIT

one_run() {
    local run="$1" log press
    bench_home "$work/home$run"
    # The voice tools are behind a feature switch; the tools panel holding them is open from the
    # start.
    printf '{\n  "StoragePath": "%s",\n  "StoragePathDefinido": true,\n  "FeatureFlags": {"tts_cordel": true},\n  "RememberAdjustmentsPanelState": true,\n  "AdjustmentsPanelOpen": true\n}\n' \
        "$HOME/Documents/Trovaleza" >"$XDG_CONFIG_HOME/trovaleza/config.json"
    cp "$BENCH_ROOT/assets/example/Trovaleza_ontem_hoje_e_sempre.crd" "$work/cordel$run.crd"
    if [ -n "${BENCH_DAEMON:-}" ]; then
        speech-dispatcher --spawn --timeout 120 >/dev/null 2>&1 || true
        for _ in $(seq 50); do
            [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] && break
            sleep 0.1
        done
    fi
    log="$work/stall$run.log"
    bench_start "$log" "$work/cordel$run.crd"
    bench_wait_window 60
    for _ in $(seq 300); do grep -q first-frame "$log" 2>/dev/null && break; sleep 0.1; done
    bench_wait_quiet "$log"

    # The play button of the tools panel's voice section (window coordinates of the workstation
    # layout at 1280 x 800).
    # BENCH_SHOTS=1 keeps a picture of the screen while it reads, to check the click landed.
    # A watcher notes when the program first logs that reading failed.
    : >"$work/said$run"
    (
        start="$(bench_now)"
        for _ in $(seq 300); do
            if grep -q "saída de som\|mecanismo de fala\|sem saída" "$log.out" 2>/dev/null; then
                echo "$(($(bench_now) - start))" >"$work/said$run"
                break
            fi
            sleep 0.05
        done
    ) &
    bench_read_aloud "$log" "run $run, first press" "${PLAY_X:-1195}" "${PLAY_Y:-441}" \
        "$work/reading$run.png"
    if [ -s "$work/said$run" ]; then
        echo "  failure said $(cat "$work/said$run") ms after the press"
    else
        echo "  no failure said in 15 s"
    fi
    bench_stop >/dev/null
    stop_speech_daemon
    [ -z "${BENCH_SHOTS:-}" ] || echo "  screen while reading: $work/reading$run.png"
}

for run in $(seq "${BENCH_RUNS:-1}"); do one_run "$run"; done
