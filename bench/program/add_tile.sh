#!/usr/bin/env bash
# "Nova Pág" under a resting pointer in the program's own 1280 x 800 window (the workstation
# layout, the strip down the left side): a booklet of a few inner pages opened from the command
# line, then three clicks at the same spot, where the add tile stood before the first one, a
# second and a half apart. After each click the add tile is found again on a picture of the
# screen (its dark brown, down the strip's middle) and the script prints how far it moved and
# which caption the spot now shows. At the end "Salvar" writes the booklet, and its page count
# says how many of the clicks added a page.
#
#   bench/program/add_tile.sh [page counts (1 2)]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -x "$BENCH_BUILD/trovaleza" ] || bench_build
work="$(mktemp -d)"
bench_display
strip_x=58

# The top of the add tile's dark brown box at x = strip_x in the window (the screen picture's
# offset taken off), or nothing when none shows.
add_tile_top() {
    local shot="$work/shot.png" geometry x y
    import -window root "$shot"
    geometry="$(xdotool getwindowgeometry "$BENCH_WINDOW" | awk '/Position/ { print $2 }')"
    x="${geometry%,*}"
    y="${geometry#*,}"
    convert "$shot" -crop "1x800+$((x + strip_x))+$y" txt:- |
        awk -F'[ ,:]+' '/#5D4037/ && !found { print $2; found = 1 }'
}

for n in ${*:-1 2}; do
    bench_home "$work/home_$n"
    log="$work/add_$n.log"
    bench_open_booklet "$n" "$log"
    top="$(add_tile_top)"
    [ -n "$top" ] || { echo "$n pages: no add tile in view"; bench_stop; continue; }
    spot=$((top + 45))
    # The pointer rests on the tile from now on (the tile grows a little under it).
    xdotool mousemove --window "$BENCH_WINDOW" "$strip_x" "$spot"
    sleep 0.5
    top="$(add_tile_top)"
    echo "$n pages: the add tile's box starts at y = $top; clicks at ($strip_x, $spot)"
    for i in 1 2 3; do
        bench_click "$strip_x" "$spot"
        sleep 1.5
        now="$(add_tile_top)"
        if [ -n "$now" ]; then
            echo "  after click $i: the add tile moved $((now - top)) px"
        else
            echo "  after click $i: the add tile is out of view"
        fi
    done
    [ -z "${BENCH_SHOTS:-}" ] || import -window root "$BENCH_SHOTS/add_tile_$n.png"
    # "Salvar", then the pages the package holds once it is written anew.
    package="$HOME/Documents/Trovaleza/bench_$n.crd"
    written="$(stat -c %Y.%s "$package")"
    bench_click 84 35
    for _ in $(seq 40); do
        sleep 0.5
        [ "$(stat -c %Y.%s "$package")" != "$written" ] && break
    done
    sleep 0.5
    pages="$(unzip -p "$package" projeto.json |
        python3 -c 'import json, sys; print(len(json.load(sys.stdin)["Paginas"]))')"
    echo "  pages after three clicks: $pages ($((pages - n)) added)"
    bench_stop
done
