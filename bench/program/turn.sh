#!/usr/bin/env bash
# Animated page turns in the whole program: a booklet of 48 and one of 768 inner pages (every
# other page with a picture) opened from the command line, then a tap on the next page's tile in
# the thumbnail strip, 12 times from the first page (after one tap not counted), one second
# apart. The probe notes every stretch of 10 ms or more in which the window could not answer;
# the figures are the longest of them and how many exceed one frame (16.7 ms) in the 700 ms
# after each tap. It also notes when each repaint of the window begins. The first one after a
# click answers the tap; from 50 to 270 ms after it the strip is moving by more than a pixel a
# frame (past the ease-in's first pixels, before the ease-out's last one of the 300 ms turn), so
# every time between two repaints there is a frame of the move; the figures are the longest of
# them and how many exceed 16.7 ms.
#
#   bench/program/turn.sh [page counts (48 768)]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -x "$BENCH_BUILD/trovaleza" ] || bench_build
work="$(mktemp -d)"
bench_display
export TROVALEZA_STALL_MIN_MS=10 TROVALEZA_STALL_FRAMES=1
for pages in "${@:-48 768}"; do
    for n in $pages; do
        bench_home "$work/home_$n"
        log="$work/turn_$n.log"
        bench_open_booklet "$n" "$log"
        # The workstation layout: the strip runs down the left side, from y = 72 to 729 of the
        # 1280 x 800 window; tiles 126 apart, the first one's centre 55 below the strip's top.
        top=72
        visible=657
        count=$((n + 3))
        content=$((count * 126 + 14))
        max=$((content - visible))
        # A first tap, not counted: the first turn also starts the speech engine (a page turn
        # stops the reading aloud), which can keep the window busy for seconds.
        bench_click 58 $((top + 10 + 126 + 45))
        bench_wait_quiet "$log"
        over=0
        longest=0
        frames=0
        frames_over=0
        frame_longest=0
        current=1
        for i in $(seq 1 12); do
            # The strip keeps the current tile centred as far as it can scroll.
            target=$((current + 1))
            scroll=$(((current * content + content / 2) / count - visible / 2))
            [ "$scroll" -gt "$max" ] && scroll=$max
            [ "$scroll" -lt 0 ] && scroll=0
            from="$(bench_now)"
            bench_click 58 $((top + 10 + target * 126 + 45 - scroll))
            sleep 1
            current=$target
            to=$((from + 700))
            read -r l o < <(awk -v from="$from" -v to="$to" '
                $1 == "stall" && $2 >= from && $2 <= to {
                    if ($3 > l) l = $3
                    if ($3 > 16.7) o++
                }
                END { printf "%d %d\n", l, o }' "$log")
            [ "$l" -gt "$longest" ] && longest=$l
            over=$((over + o))
            read -r fc fl fo < <(awk -v tap="$from" '
                $1 == "frame" && $2 >= tap {
                    if (!t0) t0 = $2
                    if ($2 >= t0 + 50 && $2 <= t0 + 270 && last >= t0 + 50) {
                        d = $2 - last
                        n++
                        if (d > l) l = d
                        if (d > 16.7) o++
                    }
                    last = $2
                }
                END { printf "%d %.1f %d\n", n, l, o }' "$log")
            frames=$((frames + fc))
            frames_over=$((frames_over + fo))
            frame_longest="$(awk -v a="$frame_longest" -v b="$fl" 'BEGIN { print (b > a ? b : a) }')"
        done
        import -window root "$work/turn_$n.png" 2>/dev/null || true
        echo "$n pages: 12 tile taps, longest stall ${longest} ms, stalls over 16.7 ms: $over" \
            "(screenshot $work/turn_$n.png)"
        echo "$n pages: $frames frames of the moving strip, longest ${frame_longest} ms," \
            "over 16.7 ms: $frames_over"
        bench_summary "$log"
        bench_stop
    done
done
