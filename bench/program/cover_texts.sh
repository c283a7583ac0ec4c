#!/usr/bin/env bash
# The Release program on a booklet whose cover has a title, an author and a footer: what its
# window shows of the cover texts at the start, after "Trocar Modelo / Layout" to "Capa Modelo 2"
# and back to "Capa Modelo 1", and after the size steps "+" and "−" on the title. Prints, for each
# moment, the share of the pixels of the title's and the author's boxes on the screen that differ
# from the paper (0: the text is not painted). Then, on a cover of "Capa Modelo 2" whose long
# title spans the picture's words, clicks the words and tells whether the picture dialog opened.
#
#   bench/program/cover_texts.sh          (BENCH_SHOTS=<dir> keeps the screenshots there)
#
# Uses $BENCH_BUILD (build-bench/) as it is; set BENCH_REBUILD=1 to build it first. Positions are
# those of the program's 1280 x 800 window on the private 1600 x 1000 display.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ "${BENCH_REBUILD:-0}" = 1 ] && bench_build

work="$(mktemp -d /tmp/trovaleza-cover.XXXXXX)"
shots="${BENCH_SHOTS:-$work}"
mkdir -p "$shots"
# A fresh home whose settings keep the side panel (with the template and size tools) open.
home() {
    bench_home "$1"
    python3 - "$HOME/.config/trovaleza/config.json" <<'EOF'
import json, sys
path = sys.argv[1]
config = json.load(open(path))
config.update({"AdjustmentsPanelOpen": True, "RememberAdjustmentsPanelState": True,
               "DesktopLayoutMode": "workstation"})
json.dump(config, open(path, "w"))
EOF
}
home "$work/home"

booklet() {
    python3 - "$1" "$2" "$3" <<'EOF'
import json, sys, zipfile
path, template, title = sys.argv[1], sys.argv[2], sys.argv[3]
booklet = {"Capa": {"Titulo": title, "Autor": "José Camelo", "Rodape": "Literatura de Cordel",
                    "TemplateId": template},
           "Paginas": [{"NumeroPagina": 1, "Texto": "Verso"}]}
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("projeto.json", json.dumps(booklet, ensure_ascii=False))
EOF
}

paper="srgb(245,245,220)"
# The share of the pixels of a screen rectangle (WxH+X+Y) that differ from the paper.
ink() {
    convert "$1" -crop "$2" +repage \( +clone -fill "$paper" -colorize 100 \) \
        -compose difference -composite -colorspace gray -threshold 15% -format "%[fx:mean]" info:
}
shown() {
    local shot="$shots/cover_$1.png"
    sleep 2
    import -window root "$shot"
    printf '%-22s title %.3f  author %.3f\n' "$1" "$(ink "$shot" 398x191+495+322)" \
        "$(ink "$shot" 208x52+587+230)"
}
click() {
    xdotool mousemove "$1" "$2" click 1
    sleep 1.5
}
trocar_modelo() {
    click 1287 386 # "Trocar Modelo / Layout" in the side panel
    case "$1" in 1) click 540 784 ;; 2) click 540 839 ;; esac
}

bench_display
booklet "$work/capa.crd" capa_modelo_1 "O Pavão Misterioso"
bench_start "$work/stall.log" "$work/capa.crd"
bench_wait_window 30
bench_wait_quiet "$work/stall.log"
echo "cover texts on the screen (share of the box that is ink):"
shown start
trocar_modelo 2
shown "Capa Modelo 2"
trocar_modelo 1
shown "Capa Modelo 1"
click 1402 282 # "Tamanho +"
shown "Tamanho +"
click 1336 282 # "Tamanho −"
click 1336 282
shown "Tamanho − (twice)"
bench_stop >/dev/null

title="A Peleja do Cego Aderaldo com Zé Pretinho do Tucum "
home "$work/home2"
booklet "$work/longo.crd" capa_modelo_2 "$title$title$title"
bench_start "$work/stall2.log" "$work/longo.crd"
bench_wait_window 30
bench_wait_quiet "$work/stall2.log"
import -window root "$shots/cover_label_long_title.png"
click 693 749 # the words "CLIQUE PARA ADICIONAR SUA XILOGRAVURA EM TELA CHEIA"
sleep 1
if xdotool search --onlyvisible --name "Selecionar imagem" >/dev/null 2>&1; then
    echo "a click on the picture's words under a long title: the picture dialog opened"
else
    echo "a click on the picture's words under a long title: nothing opened"
fi
import -window root "$shots/cover_label_clicked.png"
bench_stop >/dev/null
[ -n "${BENCH_SHOTS:-}" ] || rm -rf "$work"
