#!/usr/bin/env bash
# The Release program given, on the command line, a booklet far larger than any real one:
#   many    2,500 pages of 100,000 characters each (each field within its limit, 250 MB of text)
#   page    one page of 50,000,000 characters (refused for its field)
#   pages   10,000 ordinary pages (the most a booklet's list may hold)
#   limit   155 pages of 100,000 characters (just under the whole booklet's limit)
#   picture a booklet with a picture of 1.5 GiB (it deflates to 1.5 MB in the package)
# For many, page, limit and picture: SIGTERM DELAY seconds (1.5) after the start, while the
# booklet is being read; prints how long the program took to end after the signal and its peak
# memory. For pages: the longest stall
# and the stalls over 100 ms from the first frame until the program is quiet, then the exit.
#
#   bench/program/big_booklet.sh [many|page|pages|limit|picture ...]   (default: all)
#
# Uses $BENCH_BUILD (build-bench/) as it is; set BENCH_REBUILD=1 to build it first.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ "${BENCH_REBUILD:-0}" = 1 ] && bench_build
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(many page pages limit picture)

work="$(mktemp -d /tmp/trovaleza-big.XXXXXX)"
make_package() {
    python3 - "$1" "$2" <<'EOF'
import json, sys, zipfile
path, kind = sys.argv[1], sys.argv[2]
verse = "Vou contar uma peleja do sertão "  # 32 characters, spaces included
def text(count):
    return (verse * (count // len(verse) + 1))[:count]
if kind == "many":
    long = text(100000)
    pages = [{"NumeroPagina": i + 1, "Texto": long} for i in range(2500)]
elif kind == "page":
    pages = [{"NumeroPagina": 1, "Texto": text(50000000)}]
elif kind == "limit":
    long = text(100000)
    pages = [{"NumeroPagina": i + 1, "Texto": long} for i in range(155)]
elif kind == "picture":
    pages = [{"NumeroPagina": 1, "Texto": text(300)}]
else:
    pages = [{"NumeroPagina": i + 1, "Texto": text(300)} for i in range(10000)]
booklet = {"Capa": {"Titulo": "Peleja", "Autor": "Ana"}, "Paginas": pages}
if kind == "picture":
    booklet["Capa"]["ImagemUrl"] = "assets/capa.png"
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("projeto.json", json.dumps(booklet, ensure_ascii=False, separators=(",", ":")))
    if kind == "picture":
        with z.open("assets/capa.png", "w", force_zip64=True) as picture:
            chunk = bytes(64 * 1024 * 1024)
            for _ in range(24):
                picture.write(chunk)
EOF
}

bench_display
echo "load: $(uptime | sed 's/.*load average: //')"
for kind in "${cases[@]}"; do
    bench_home "$work/home-$kind"
    package="$work/$kind.crd"
    make_package "$package" "$kind"
    log="$work/$kind.log"
    start="$(bench_now)"
    bench_start "$log" "$package"
    if [ "$kind" = pages ]; then
        bench_wait_window 60 || true
        bench_wait_quiet "$log"
        echo -n "$kind: from the first frame until quiet: "
        frame="$(awk '$1 == "mark" && $3 == "first-frame" { print $2; exit }' "$log")"
        bench_summary "$log" "${frame:-0}"
        awk -v from="${frame:-0}" '$1 == "stall" && $2 >= from && $3 > 100 {
            printf "  stall %d ms at +%.2f s after the first frame\n", $3, ($2 - from) / 1000 }' "$log"
        echo -n "  "
        bench_stop
    else
        sleep "${DELAY:-1.5}"
        echo -n "$kind: SIGTERM ${DELAY:-1.5} s after the start: "
        bench_stop
        echo -n "  "
        bench_summary "$log" "$start"
    fi
    grep -h "não pode\|interrompid" "$log.out" | head -2 | sed 's/^/  program: /' || true
done
rm -rf "$work"
