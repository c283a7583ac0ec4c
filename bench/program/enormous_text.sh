#!/usr/bin/env bash
# The Release program given, on the command line, a package one of whose fields holds an
# enormous text. Prints the longest stall and the peak memory in the 20 s after start, what the
# program showed, and how long it takes to end after SIGTERM. With BENCH_INTERACT=1 it also turns
# to the field's page and back (thumbnail taps) and types a key into the field, and prints the
# longest stall of each.
#
#   bench/program/enormous_text.sh [field] [characters]   (defaults: title 10485760, 10 MB)
#
#   bench/program/enormous_text.sh [field] [characters] [kind]
#
# Fields: title, author, footer (the cover's), block (a text block of a flexible cover), page
# (the first inner page's verses), pagetitle (its title), bio (the back cover's biography).
# Kinds of text: latin (verses, the default), emoji (colour emoji, a few dozen kinds in turn),
# zwj (emoji joined into one picture: families, professions, flags), word (one word, no space),
# lines (empty lines). Characters are UTF-16 code units, as the field limit counts them.
#
# Uses $BENCH_BUILD (build-bench/) as it is; set BENCH_REBUILD=1 to build it first.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

field="${1:-title}"
characters="${2:-10485760}"
kind="${3:-latin}"
[ "${BENCH_REBUILD:-0}" = 1 ] && bench_build

work="$(mktemp -d /tmp/trovaleza-enormous.XXXXXX)"
bench_home "$work/home"
package="$work/enorme.crd"
python3 - "$package" "$field" "$characters" "$kind" <<'EOF'
import json, sys, zipfile
path, field, count, kind = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
units = lambda s: len(s.encode("utf-16-le")) // 2
if kind == "latin":
    pieces = ["Vou contar uma peleja do sertão "]  # 32 characters, spaces included
elif kind == "emoji":
    pieces = [chr(c) for c in list(range(0x1F600, 0x1F650)) + list(range(0x1F300, 0x1F330))]
elif kind == "zwj":
    pieces = ["\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F469\u200D\U0001F52C",
              "\U0001F3F3\uFE0F\u200D\U0001F308", "\U0001F9D1\u200D\U0001F33E",
              "\U0001F1E7\U0001F1F7", "\u2764\uFE0F\u200D\U0001F525"]
elif kind == "word":
    pieces = ["Peleja"]
elif kind == "lines":
    pieces = ["\n"]
else:
    sys.exit("unknown kind " + kind)
text, n, i = [], 0, 0
while True:
    p = pieces[i % len(pieces)]
    if n + units(p) > count:
        break
    text.append(p)
    n += units(p)
    i += 1
text = "".join(text) + "x" * (count - n)
booklet = {"Capa": {"Titulo": "Peleja", "Autor": "Ana"},
           "Paginas": [{"NumeroPagina": 1, "Texto": "Verso"}]}
if field == "title":
    booklet["Capa"]["Titulo"] = text
elif field == "author":
    booklet["Capa"]["Autor"] = text
elif field == "footer":
    booklet["Capa"]["Rodape"] = text
elif field == "block":
    booklet["Capa"]["TipoDiagramacao"] = "flexivel"
    booklet["Capa"]["LinhasFlexiveis"] = [
        {"Id": "l1", "Blocos": [{"Id": "b1", "Tipo": "texto", "Texto": text}]}]
elif field == "page":
    booklet["Paginas"][0]["Texto"] = text
elif field == "pagetitle":
    booklet["Paginas"][0]["TemplateId"] = "pagina_modelo_2"  # the one with a title
    booklet["Paginas"][0]["TituloPagina"] = text
elif field == "bio":
    booklet["ContraCapa"] = {"Biografia": text}
else:
    sys.exit("unknown field " + field)
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("projeto.json", json.dumps(booklet, ensure_ascii=False, separators=(",", ":")))
EOF

bench_display
log="$work/stall.log"
start="$(bench_now)"
bench_start "$log" "$package"
bench_wait_window 30 || true
sleep 20
echo "enormous text ($field, $characters characters of $kind) given on the command line; 20 s after start:"
end="$((start + 20000))"
bench_summary "$log" "$start" "$end"
# Start-up itself (loading the program, fonts, first layout) stalls before the first frame;
# what the enormous text does shows after it.
awk -v to="$end" '
    $1 == "mark" && $3 == "first-frame" { frame = $2 }
    $1 == "stall" && frame > 0 && $2 >= frame && $2 <= to && $3 > longest { longest = $3 }
    END { printf "longest stall after the first frame: %d ms\n", longest }' "$log"
# A stall still going on at the end of the window has no line yet: the probe writes nothing
# (not even memory) while the window does not answer, so the silence before the end is one.
awk -v from="$start" -v to="$end" '
    $2 >= from && $2 <= to { last = $2; if ($1 == "stall" && $2 + $3 > last) last = $2 + $3 }
    END {
        if (last == 0) last = from
        silent = to - last
        if (silent > 250) printf "window not answering for the last %d ms of the 20 s\n", silent
        else printf "window answering at the end of the 20 s\n"
    }' "$log"

# The longest stall that started in the 3 s after a moment (epoch ms), and the silence after it.
longest_after() {
    local from="$1"
    sleep 3
    awk -v from="$from" -v to="$((from + 3000))" '
        $1 == "stall" && $2 >= from - 20 && $2 <= to && $3 > l { l = $3 }
        END { printf "%d ms\n", l }' "$log"
}
# Screen positions on the private 1600 x 1000 display: the thumbnails of the cover, the first
# page and the back cover, and a point inside the field.
tile() {
    case "$1" in cover) echo "218 298" ;; page) echo "218 425" ;; back) echo "218 550" ;; esac
}
if [ "${BENCH_INTERACT:-0}" = 1 ]; then
    case "$field" in
        title | block) home=cover away=page at="691 460" ;;
        author) home=cover away=page at="691 255" ;;
        footer) home=cover away=page at="560 722" ;;
        page) home=page away=cover at="691 600" ;;
        pagetitle) home=page away=cover at="691 300" ;;
        bio) home=back away=cover at="520 300" ;;
    esac
    if [ "$home" != cover ]; then
        # shellcheck disable=SC2046
        from="$(bench_now)"; xdotool mousemove $(tile "$home") click 1
        echo "turn to the field's page: longest stall $(longest_after "$from")"
    fi
    from="$(bench_now)"; xdotool mousemove $(tile "$away") click 1
    echo "turn away from it: longest stall $(longest_after "$from")"
    from="$(bench_now)"; xdotool mousemove $(tile "$home") click 1
    echo "turn back to it: longest stall $(longest_after "$from")"
    # The footer lies below the view at the program's zoom: scroll the page up first.
    [ "$field" = footer ] && { xdotool mousemove 691 500 click --repeat 15 5; sleep 1; }
    # shellcheck disable=SC2086
    xdotool mousemove $at click 1
    sleep 1
    from="$(bench_now)"; xdotool key BackSpace
    echo "Backspace in the field: longest stall $(longest_after "$from")"
    from="$(bench_now)"; xdotool key a
    echo "a key typed into the field: longest stall $(longest_after "$from")"
fi
[ -n "${BENCH_SHOT:-}" ] && import -window root "$BENCH_SHOT" 2>/dev/null || true

# SIGTERM: how long until the program has ended (killed after 60 s if it has not).
from="$(bench_now)"
kill -TERM "$BENCH_PID" 2>/dev/null || true
ended=""
for _ in $(seq 600); do
    kill -0 "$BENCH_PID" 2>/dev/null || { ended=1; break; }
    sleep 0.1
done
if [ -n "$ended" ]; then
    wait "$BENCH_PID" 2>/dev/null || true
    echo "exit after SIGTERM: $(($(bench_now) - from)) ms"
else
    kill -KILL "$BENCH_PID" 2>/dev/null || true
    wait "$BENCH_PID" 2>/dev/null || true
    echo "still running 60 s after SIGTERM: killed"
fi
BENCH_PID=
grep -m3 -i -E 'caracteres|erro|falha' "$log.out" || true
rm -rf "$work"
