#!/usr/bin/env bash
# The e-book preview in the whole program: a booklet of 48 and one of 192 inner pages (every
# other page with a picture) opened from the command line, the e-book PDF preview opened from the
# app bar's print menu, then every page scrolled through with Page Down, each press once the
# pages in view have had time to draw. Prints the resident memory before the preview and its
# peak while scrolling (the probe's rss lines), the longest stall, and where the resident memory
# lies at the end (libraries, fonts, the main heap, anonymous maps, other files).
#
#   bench/program/preview.sh [page counts (48 192)]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -x "$BENCH_BUILD/trovaleza" ] || bench_build
work="$(mktemp -d)"
bench_display
for n in ${@:-48 192}; do
    bench_home "$work/home_$n"
    log="$work/preview_$n.log"
    bench_open_booklet "$n" "$log"
    before="$(awk '$1 == "rss" { r = $3 } END { print r }' "$log")"
    # The app bar's "Imprimir" menu (in the 1280 x 800 window), then its third item, "PDF Ebook".
    bench_click 379 35
    sleep 1
    import -window root "$work/menu_$n.png" 2>/dev/null || true
    xdotool key Down Down Down Return
    from="$(bench_now)"
    # Waits for the page list (the badge appears once the pages are known).
    sleep "${PREVIEW_WAIT:-20}"
    import -window "$BENCH_WINDOW" "$work/preview_$n.png" 2>/dev/null || true
    presses=$((n * 2 + 20))
    for _ in $(seq "$presses"); do
        xdotool key Next
        sleep 0.25
    done
    sleep 2
    import -window "$BENCH_WINDOW" "$work/preview_end_$n.png" 2>/dev/null || true
    echo "$n pages: resident before the preview ${before} MiB; while the preview scrolled:"
    bench_summary "$log" "$from"
    # Where the resident memory lies at the end of the scroll.
    awk '/^[0-9a-f]+-[0-9a-f]+ / {
             name = $6
             if (name == "") kind = "anonymous maps (page pictures, threads)"
             else if (name ~ /\.so/) kind = "libraries"
             else if (name ~ /\.(ttf|otf|ttc)$/) kind = "fonts"
             else if (name == "[heap]") kind = "main heap"
             else kind = "other"
         }
         $1 == "Rss:" { rss[kind] += $2 }
         END { for (k in rss) printf "  %-40s %6.1f MiB\n", k, rss[k] / 1024 }' \
        "/proc/$BENCH_PID/smaps" | sort
    bench_stop
done
echo "screenshots and logs in $work"
