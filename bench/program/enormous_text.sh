#!/usr/bin/env bash
# The Release program given, on the command line, a package whose cover title (or first page)
# holds an enormous text. Prints the longest stall and the peak memory in the 20 s after start,
# what the program showed, and how long it takes to end after SIGTERM.
#
#   bench/program/enormous_text.sh [title|page] [characters]   (defaults: title 10485760, 10 MB)
#
# Uses $BENCH_BUILD (build-bench/) as it is; set BENCH_REBUILD=1 to build it first.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

field="${1:-title}"
characters="${2:-10485760}"
[ "${BENCH_REBUILD:-0}" = 1 ] && bench_build

work="$(mktemp -d /tmp/trovaleza-enormous.XXXXXX)"
bench_home "$work/home"
package="$work/enorme.crd"
python3 - "$package" "$field" "$characters" <<'EOF'
import json, sys, zipfile
path, field, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
verse = "Vou contar uma peleja do sertão "  # 32 characters, spaces included
text = (verse * (count // len(verse) + 1))[:count]
booklet = {"Capa": {"Titulo": "Peleja", "Autor": "Ana"},
           "Paginas": [{"NumeroPagina": 1, "Texto": "Verso"}]}
if field == "title":
    booklet["Capa"]["Titulo"] = text
else:
    booklet["Paginas"][0]["Texto"] = text
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("projeto.json", json.dumps(booklet, ensure_ascii=False, separators=(",", ":")))
EOF

bench_display
log="$work/stall.log"
start="$(bench_now)"
bench_start "$log" "$package"
bench_wait_window 30 || true
sleep 20
echo "enormous text ($field, $characters characters) given on the command line; 20 s after start:"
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
