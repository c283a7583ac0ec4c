#!/usr/bin/env bash
# The start and the library tab of the whole program, with an empty library and with many
# packages: the longest stall from the first frame until the program is idle, the resident memory
# before the library tab is opened, after it is opened, and after it is tapped again (the library
# lists the folder again then).
#
# Usage: bench/program/start_library.sh [packages (1000)]
#   BENCH_NO_BUILD=1 skips the Release build; BENCH_SHOTS=<dir> keeps the screenshots there
#   (default: the bench folder's shots/).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

packages="${1:-1000}"
work="$BENCH_BUILD/program/start_library"
shots="${BENCH_SHOTS:-$work/shots}"
mkdir -p "$work" "$shots"

[ -n "${BENCH_NO_BUILD:-}" ] || bench_build
bench_display

# Epoch ms of the end of the last stall (0 when none); the memory now and at its peak (MiB); the
# first frame's epoch ms.
last_stall() { awk '$1 == "stall" { t = $2 + $3 } END { printf "%d\n", t }' "$1"; }
rss_now() { awk '$1 == "rss" { r = $3 } END { printf "%d\n", r }' "$1"; }
rss_peak() { awk '$1 == "rss" { p = $4 } END { printf "%d\n", p }' "$1"; }
first_frame() { awk '$1 == "mark" && $3 == "first-frame" { print $2; exit }' "$1"; }

# CPU time the program used so far, in clock ticks (1/100 s): its workers' too.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$BENCH_PID/stat"; }

# Waits until the program is idle: for `quiet` ms no stall was logged, the memory moved by at most
# 2 MiB and the program (its worker threads too) used under 5 % of a core; and at least `least` ms
# after `from`. Gives up after 180 s.
wait_idle() {
    local log="$1" from="$2" least="$3" quiet="${4:-3000}"
    local limit=$(($(bench_now) + 180000)) since rss0 cpu0 now rss cpu
    since="$(bench_now)"
    rss0="$(rss_now "$log")"
    cpu0="$(cpu_ticks)"
    while :; do
        sleep 0.25
        now="$(bench_now)"
        rss="$(rss_now "$log")"
        cpu="$(cpu_ticks)"
        if [ $((rss - rss0)) -gt 2 ] || [ $((rss0 - rss)) -gt 2 ] ||
            [ $(((cpu - cpu0) * 1000)) -gt $(((now - since) / 10 * 50)) ]; then
            since="$now" rss0="$rss" cpu0="$cpu"
        fi
        if [ $((now - from)) -ge "$least" ] && [ $((now - $(last_stall "$log"))) -ge "$quiet" ] &&
            [ $((now - since)) -ge "$quiet" ]; then
            return 0
        fi
        [ "$now" -lt "$limit" ] || { echo "never idle" >&2; return 1; }
    done
}

# The bottom bar's "Cordéis" item: the second of five equal items across the window's width,
# in the bar along the window's bottom edge.
click_library() {
    local w h
    eval "$(xdotool getwindowgeometry --shell "$BENCH_WINDOW")"
    w="$WIDTH" h="$HEIGHT"
    bench_click $((8 + (w - 16) * 3 / 10)) $((h - 28))
}

shot() { import -window root "$shots/$1.png"; }

run_case() {
    local name="$1" count="$2"
    local log="$work/$name.log"
    bench_home "$work/home-$name"
    local storage="$HOME/Documents/Trovaleza"
    if [ "$count" -gt 0 ]; then
        "$BENCH_BUILD/bench/bench_make_library" "$storage" "$count"
    fi
    bench_start "$log"
    bench_wait_window 60
    local frame=""
    for _ in $(seq 600); do
        frame="$(first_frame "$log")"
        [ -n "$frame" ] && break
        sleep 0.1
    done
    [ -n "$frame" ] || { echo "no first frame" >&2; return 1; }
    # The splash lasts 2.2 s and the home screen fades in over 0.6 s.
    wait_idle "$log" "$frame" 4000
    local idle
    idle="$(bench_now)"
    echo "== $name ($count packages)"
    echo "start, first frame until idle: $(bench_summary "$log" "$frame" "$idle")"
    local before
    before="$(rss_now "$log")"
    shot "$name-1-dashboard"

    local tap
    tap="$(bench_now)"
    click_library
    wait_idle "$log" "$tap" 3000
    local opened
    opened="$(bench_now)"
    local after after_peak
    after="$(rss_now "$log")"
    after_peak="$(rss_peak "$log")"
    shot "$name-2-library"
    echo "library tab opened: $(bench_summary "$log" "$tap" "$opened")"

    tap="$(bench_now)"
    click_library
    wait_idle "$log" "$tap" 3000
    local again again_peak
    again="$(rss_now "$log")"
    again_peak="$(rss_peak "$log")"
    shot "$name-3-library-again"
    echo "library tab tapped again: $(bench_summary "$log" "$tap" "$(bench_now)")"
    echo "memory: before the library tab ${before} MiB; after opening it ${after} MiB" \
        "(peak ${after_peak}); after tapping it again ${again} MiB (peak ${again_peak})"
    echo "listings: $(grep -c 'Escaneando projetos em' "$log.out" || true)"
    bench_stop
}

run_case empty 0
run_case library "$packages"
echo "screenshots: $shots"
