#!/usr/bin/env bash
# The Release program given a booklet on the command line: the longest stall from the start to
# 3 s after the editor's first frame, and the longest from the first frame on, over a few runs.
#
#   bench/program/open_first_frame.sh [booklet] [runs]
#
# The booklet: "example" (the shipped example, the default), "title" (the example with a cover
# title at the field limit of 100,000 characters) or "emoji" (the same with 1,000 emoji), or the
# path of a .crd file. Uses $BENCH_BUILD (build-bench/) as it is; BENCH_REBUILD=1 builds it first.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

which="${1:-example}"
runs="${2:-5}"
[ "${BENCH_REBUILD:-0}" = 1 ] && bench_build

work="$(mktemp -d /tmp/trovaleza-open.XXXXXX)"
example="$BENCH_ROOT/assets/example/Trovaleza_ontem_hoje_e_sempre.crd"
case "$which" in
    example) booklet="$example" ;;
    title | emoji)
        booklet="$work/$which.crd"
        python3 - "$example" "$booklet" "$which" <<'PY'
import json, sys, zipfile
source, target, which = sys.argv[1:]
with zipfile.ZipFile(source) as z:
    entries = {n: z.read(n) for n in z.namelist()}
booklet = json.loads(entries["projeto.json"])
if which == "title":
    verse = "Vou contar uma peleja do sertão "
    booklet["Capa"]["Titulo"] = (verse * 4000)[:100000]
else:
    booklet["Capa"]["Titulo"] = "".join(chr(0x1F600 + i % 80) for i in range(1000))
entries["projeto.json"] = json.dumps(booklet, ensure_ascii=False).encode()
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in entries.items():
        z.writestr(name, data)
PY
        ;;
    *) booklet="$which" ;;
esac

bench_display
echo "open $which on the command line, $runs runs (load $(cut -d' ' -f1-3 /proc/loadavg)):"
for run in $(seq "$runs"); do
    bench_home "$work/home"
    log="$work/stall.log"
    bench_start "$log" "$booklet"
    bench_wait_window 30 || true
    sleep 4
    awk -v run="$run" '
        $1 == "mark" && $3 == "first-frame" { frame = $2 }
        $1 == "stall" { at[++n] = $2; len[n] = $3 }
        END {
            for (i = 1; i <= n; i++) {
                if (at[i] <= frame + 3000 && len[i] > all) all = len[i]
                if (at[i] + len[i] >= frame && at[i] <= frame + 3000 && len[i] > after) after = len[i]
            }
            printf "  run %d: longest stall %d ms; at or after the first frame %d ms;", run, all, after
            printf " stalls over 50 ms (start from the first frame, length):"
            for (i = 1; i <= n; i++)
                if (len[i] > 50 && at[i] <= frame + 3000) printf " %+d %d", at[i] - frame, len[i]
            printf "\n"
        }' "$log"
    bench_stop >/dev/null
done
rm -rf "$work"
