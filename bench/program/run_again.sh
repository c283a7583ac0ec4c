#!/usr/bin/env bash
# A second ./scripts/run.sh on an unchanged tree: how long until its first line shows and until
# the editor's first frame, over a few runs (the program is built once before, untimed).
#
#   bench/program/run_again.sh [runs]   (default 5; the build folder is $TROVALEZA_RUN_BUILD_DIR,
#                                         default <tree>/build-release)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
runs="${1:-5}"
export TROVALEZA_RUN_BUILD_DIR="${TROVALEZA_RUN_BUILD_DIR:-$BENCH_ROOT/build-release}"
work="$(mktemp -d)"
# The fresh HOME below must not hide the shared compiler cache from a build.
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"
    [ -f "$HOME/.config/ccache/ccache.conf" ] &&
        export CCACHE_CONFIGPATH="${CCACHE_CONFIGPATH:-$HOME/.config/ccache/ccache.conf}"
fi
bench_home "$work/home"
bench_display

# Prints each line of the input with the epoch milliseconds it arrived at.
stamp() {
    local line
    while IFS= read -r line; do
        printf '%s %s\n' "$(date +%s%3N)" "$line"
    done
}

# One run: starts run.sh, waits for the first frame, stops the program; prints the two delays.
once() {
    local out="$work/out" log="$work/stall" from first frame i
    rm -f "$out" "$log"
    from="$(bench_now)"
    TROVALEZA_STALL_LOG="$log" "$BENCH_ROOT/scripts/run.sh" > >(stamp >"$out") 2>&1 &
    BENCH_PID=$!
    for i in $(seq 1200); do
        grep -q ' first-frame' "$log" 2>/dev/null && break
        sleep 0.05
    done
    frame="$(awk '$1 == "mark" && $3 == "first-frame" { print $2; exit }' "$log")"
    bench_stop >/dev/null
    sleep 0.2
    first="$(head -n 1 "$out" | cut -d' ' -f1)"
    printf '%d %d %s\n' $((first - from)) $((frame - from)) "$(head -n 1 "$out" | cut -d' ' -f2-)"
}

once >/dev/null # builds what is missing and warms the caches
echo "runs of run.sh on an unchanged tree ($TROVALEZA_RUN_BUILD_DIR):"
firsts=() frames=()
for r in $(seq "$runs"); do
    read -r first frame text < <(once)
    echo "  run $r: first line after $first ms (\"$text\"), first frame after $frame ms"
    firsts+=("$first") frames+=("$frame")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median: first line $(median "${firsts[@]}") ms, first frame $(median "${frames[@]}") ms"
rm -rf "$work"
