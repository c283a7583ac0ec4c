#!/usr/bin/env bash
# Opening a long booklet from the command line: a booklet of 10,000 inner pages (every other one
# with a picture) and, for scale, one of 1,000. The probe notes every stretch of 10 ms or more
# in which the window could not answer; the figures are the longest of them from the start until
# the program has been quiet for 3 s, how many exceed 100 ms, and the peak memory. A picture of
# the window at the end shows the strip.
#
#   bench/program/open_long.sh [page counts (1000 10000)]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -x "$BENCH_BUILD/trovaleza" ] || bench_build
work="$(mktemp -d)"
bench_display
export TROVALEZA_STALL_MIN_MS=10
for n in ${*:-1000 10000}; do
    bench_home "$work/home_$n"
    log="$work/open_$n.log"
    bench_open_booklet "$n" "$log"
    import -window root "$work/open_$n.png" 2>/dev/null || true
    echo -n "$n pages (screenshot $work/open_$n.png): "
    bench_summary "$log"
    # The window is on screen from the first frame on: what the open costs the poet after it.
    awk 'NR == FNR { if ($1 == "mark" && $3 == "first-frame") frame = $2; next }
         $1 == "stall" && $2 >= frame { if ($3 > l) l = $3; if ($3 > 100) o++ }
         $1 == "stall" && $3 > 100 { printf "  stall %d ms at %+.2f s from the first frame\n", $3, ($2 - frame) / 1000 }
         END { printf "  after the first frame: longest stall %d ms, over 100 ms: %d\n", l, o }' "$log" "$log"
    bench_stop
done
