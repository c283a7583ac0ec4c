#!/usr/bin/env bash
# The export commands of the app bar in the whole program: the shipped example booklet (whose
# texts overflow their boxes, so the cut-text warning comes) or the bench booklet of a number of
# inner pages (every other page with a picture), opened from the command line and turned to its
# third page, then the "Imprimir" menu and one of "Gerar PDF da Capa", "PDF Ebook" or "EPUB
# Ebook", each in a program of its own. The warning is answered with "Exportar assim mesmo" as
# soon as its window appears. For each command it prints:
#   - the stalls of the UI thread from the menu's Return until the product is done (the
#     preview's first page drawn, or the "EPUB Exportado" dialog shown) and 2 s more: the
#     longest, how many over 100 ms, each of those and when it began;
#   - when the warning's window appeared, and when the product was done, after the Return and
#     after the warning was answered; for a PDF, how long its first page took once the PDF was
#     made (the program's log lines, stamped through QT_MESSAGE_PATTERN);
#   - whether the canvas moved: its picture just before the Return against pictures taken while
#     the command ran, before the warning (a turned carousel, a scrolled strip or a repainted
#     card all count).
# With BENCH_DETAIL=1 it also lists, after the Return, every stall of 40 ms or more beside the
# lines of the program's log. With BENCH_SHOTS=1 the pictures are kept (the warning's window a moment after it appeared
# among them), and the screenshots' folder is printed.
#
#   bench/program/export_stall.sh [exemplo | page count (exemplo)] [commands (capa pdf_ebook epub_ebook)]
#   BENCH_RUNS=3 ...                   each command that many times
#   BENCH_COVER=photo.jpg ...          the example's cover shows that picture
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ -x "$BENCH_BUILD/trovaleza" ] || bench_build
work="$(mktemp -d /tmp/trovaleza-export.XXXXXX)"
bench_display
pages="${1:-exemplo}"
shift || true
commands="${*:-capa pdf_ebook epub_ebook}"
# Seconds since the epoch, in ms, of a log line's "%{time}" stamp.
export QT_MESSAGE_PATTERN='%{time yyyy-MM-ddTHH:mm:ss.zzz} %{message}'
stamp_ms() { date -d "$1" +%s%3N; }

# Down presses in the "Imprimir" menu for each command.
declare -A downs=([capa]=1 [miolo]=2 [pdf_ebook]=3 [epub_ebook]=4)

# The canvas of the 1280 x 800 window in the workstation layout (right of the strip, below the
# bar, left of the tools).
canvas="700x560+200+120"
shot_canvas() { import -window "$BENCH_WINDOW" -crop "$canvas" +repage "$1" 2>/dev/null || true; }
differs() {
    local d
    d="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
    [ "${d%% *}" != "0" ]
}

run_command() {
    local command="$1" run="$2" log home press warned=0 done_at=0 moved=0 i line t window
    local WINDOW X Y WIDTH HEIGHT SCREEN pdf_at=0 answered_at=0 answered
    home="$work/home_${command}_$run"
    log="$work/${command}_$run.log"
    bench_home "$home"
    # As a new installation has it: the cover sheet draws the editor's pictures of the covers.
    printf '{\n  "StoragePath": "%s",\n  "StoragePathDefinido": true,\n  "RenderizarCapaComoImagem": true\n}\n' \
        "$home/Documents/Trovaleza" >"$XDG_CONFIG_HOME/trovaleza/config.json"
    if [ "$pages" = exemplo ]; then
        # The example with a cover footer and a back-cover text too long for their boxes.
        python3 - "$BENCH_ROOT/assets/example/Trovaleza_ontem_hoje_e_sempre.crd" \
            "$home/Documents/Trovaleza/cordel.crd" ${BENCH_COVER:+"$BENCH_COVER"} <<'PY'
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[2], "w") as out:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "projeto.json":
            booklet = json.loads(data)
            booklet["Capa"]["Rodape"] = " ".join(["Literatura de Cordel do sertão"] * 12)
            booklet["ContraCapa"]["Biografia"] = " ".join([booklet["ContraCapa"]["Biografia"]] * 12)
            if len(sys.argv) > 3:
                booklet["Capa"]["ImagemUrl"] = "assets/foto.jpg"
            data = json.dumps(booklet, ensure_ascii=False).encode()
        out.writestr(item, data)
    if len(sys.argv) > 3:
        out.write(sys.argv[3], "assets/foto.jpg")
PY
        bench_start "$log" "$home/Documents/Trovaleza/cordel.crd"
        bench_wait_window 60
        bench_wait_quiet "$log"
    else
        bench_open_booklet "$pages" "$log"
    fi
    # The third page's tile in the strip down the left side (first tile's centre at y = 127).
    bench_click 58 $((72 + 10 + 2 * 126 + 45))
    bench_wait_quiet "$log"
    shot_canvas "$work/${command}_${run}_before.png"
    bench_click 379 35
    sleep 1
    xdotool key --delay 60 $(printf 'Down %.0s' $(seq "${downs[$command]}")) 2>/dev/null
    press="$(bench_now)"
    xdotool key Return
    i=0
    while [ $(($(bench_now) - press)) -lt 60000 ]; do
        if [ "$warned" = 0 ]; then
            window="$(xdotool search --onlyvisible --name '^Texto cortado$' 2>/dev/null | head -1)" ||
                true
            if [ -n "$window" ]; then
                warned=$(($(bench_now) - press))
                sleep 0.3
                [ -z "${BENCH_SHOTS:-}" ] || import -window root "$work/${command}_${run}_warning.png"
                # "Exportar assim mesmo", the last button of its bottom row.
                eval "$(xdotool getwindowgeometry --shell "$window")"
                xdotool mousemove --window "$window" $((WIDTH - 113)) $((HEIGHT - 37)) click 1
                answered_at=$(($(bench_now) - press))
                continue
            fi
            # Pictures of the canvas while the command prepares its product, a few of them.
            if [ "$i" -lt 4 ]; then
                shot_canvas "$work/${command}_${run}_during_$i.png"
                differs "$work/${command}_${run}_before.png" "$work/${command}_${run}_during_$i.png" &&
                    moved=$((moved + 1))
                i=$((i + 1))
            fi
        fi
        if [ "$command" = epub_ebook ]; then
            if xdotool search --onlyvisible --name '^EPUB Exportado$' >/dev/null 2>&1; then
                done_at=$(($(bench_now) - press))
                break
            fi
        else
            line="$(grep -m1 'primeira página mostrada' "$log.out" 2>/dev/null || true)"
            if [ -n "$line" ]; then
                t="$(stamp_ms "${line%% *}")"
                done_at=$((t - press))
                line="$(grep -m1 'PDF gerado: ' "$log.out" 2>/dev/null || true)"
                [ -z "$line" ] || pdf_at=$(($(stamp_ms "${line%% *}") - press))
                break
            fi
        fi
        sleep 0.05
    done
    sleep 2
    answered=$((done_at - answered_at))
    echo "$command, run $run (load $(cut -d' ' -f1-3 /proc/loadavg)):"
    echo -n "  from the click to the product and 2 s more: "
    bench_summary "$log" "$press" $((press + done_at + 2000))
    awk -v t="$press" -v end=$((press + done_at + 2000)) '
        $1 == "stall" && $2 >= t && $2 <= end && $3 > 100 {
            printf "    stall %d ms at +%.2f s\n", $3, ($2 - t) / 1000 }' "$log"
    if [ -n "${BENCH_DETAIL:-}" ]; then
        # Every stall of 40 ms or more and every line of the program's log, after the Return.
        {
            awk -v t="$press" '$1 == "stall" && $2 >= t && $3 >= 40 {
                printf "%7d   stall %d ms\n", $2 - t, $3 }' "$log"
            while read -r stamp text; do
                [[ "$stamp" == 20* ]] || continue
                t="$(stamp_ms "$stamp")"
                [ "$t" -ge "$press" ] && printf '%7d   %s\n' $((t - press)) "${text:0:90}"
            done <"$log.out"
        } | sort -n | sed 's/^/   +/'
    fi
    if [ "$warned" -gt 0 ]; then echo "  warning after ${warned} ms"; else echo "  no warning"; fi
    if [ "$done_at" -gt 0 ]; then echo "  done after ${done_at} ms"; else echo "  NOT DONE in 60 s"; fi
    [ "$warned" -eq 0 ] || echo "  done ${answered:-0} ms after the warning was answered"
    [ "$pdf_at" -eq 0 ] || echo "  the PDF made after ${pdf_at} ms: its first page $((done_at - pdf_at)) ms later"
    echo "  canvas pictures that differ from the one before the click: $moved of $i"
    [ -n "${BENCH_SHOTS:-}" ] || rm -f "$work/${command}_${run}"_*.png
    bench_stop >/dev/null
}

for command in $commands; do
    for run in $(seq "${BENCH_RUNS:-1}"); do
        run_command "$command" "$run"
    done
done
[ -z "${BENCH_SHOTS:-}" ] || echo "screenshots and logs in $work"
