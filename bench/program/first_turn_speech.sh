#!/usr/bin/env bash
# The first page turn after opening a booklet, with the system's real speech engine
# (speech-dispatcher) and no sound server: the program opens the example booklet, waits until it
# has settled, then a click on the second tile of the page strip turns the page. Prints the
# longest stall of the UI thread from the click until 15 s later, then reads the page aloud
# with the voice tools' play button and prints the same for the 15 s after that press.
#
#   bench/program/first_turn_speech.sh            builds the Release program first
#   BENCH_NO_BUILD=1 bench/program/first_turn_speech.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -n "${BENCH_NO_BUILD:-}" ] || bench_build
work="$(mktemp -d /tmp/trovaleza-first-turn.XXXXXX)"
bench_home "$work/home"
# The voice tools are behind a feature switch; the tools panel holding them is open from the start.
printf '{\n  "StoragePath": "%s",\n  "StoragePathDefinido": true,\n  "FeatureFlags": {"tts_cordel": true},\n  "RememberAdjustmentsPanelState": true,\n  "AdjustmentsPanelOpen": true\n}\n' \
    "$work/home/Documents/Trovaleza" >"$XDG_CONFIG_HOME/trovaleza/config.json"
cp "$BENCH_ROOT/assets/example/Trovaleza_ontem_hoje_e_sempre.crd" "$work/cordel.crd"
bench_display
log="$work/stall.log"

# The speech daemon this run spawns (in its own XDG_RUNTIME_DIR) goes with it.
stop_speech_daemon() {
    local pidfile="$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid"
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
}
trap 'stop_speech_daemon; bench_cleanup' EXIT

bench_start "$log" "$work/cordel.crd"
bench_wait_window 60
# The booklet is open and the first frame drawn; let start-up work finish.
for _ in $(seq 300); do grep -q first-frame "$log" 2>/dev/null && break; sleep 0.1; done
sleep 4

# The strip's second tile (window coordinates of the workstation layout at 1280 x 800).
turn="$(bench_now)"
bench_click "${TILE_X:-58}" "${TILE_Y:-250}"
sleep 15
echo -n "first page turn (15 s): "
bench_summary "$log" "$turn" $((turn + 15000))

# Reading aloud: the play button of the tools panel's voice section (the last line below says
# whether the speech daemon was reached, that is whether the click landed).
# BENCH_SHOTS=1 keeps a picture of the screen while it reads, to check the clicks landed.
bench_read_aloud "$log" "reading aloud" "${PLAY_X:-1195}" "${PLAY_Y:-504}" "$work/reading.png"
bench_stop
[ -z "${BENCH_SHOTS:-}" ] || echo "  screen while reading: $work/reading.png"
