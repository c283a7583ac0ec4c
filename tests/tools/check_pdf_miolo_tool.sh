#!/usr/bin/env bash
# Writes the print products of a real package with the test tool (inner pages protected and
# unprotected, the cover sheet and the e-book) and checks the files with qpdf and poppler-utils.
set -euo pipefail
# grep reads its whole input (no -q): an early exit would break the pipe under pipefail.
tool="$1"
crd="$2"
assets="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FALHA: $*" >&2; exit 1; }

"$tool" "$crd" "$work/aberto.pdf" --sem-protecao --assets "$assets"
"$tool" "$crd" "$work/fechado.pdf" --proteger --assets "$assets"
"$tool" "$crd" "$work/frente.pdf" --sem-protecao --paginas 1 --assets "$assets"

for f in aberto fechado frente; do
    qpdf --check "$work/$f.pdf" >/dev/null || fail "qpdf --check $f"
done
qpdf --show-encryption "$work/aberto.pdf" | grep "File is not encrypted" >/dev/null || fail "aberto cifrado"
enc="$(qpdf --show-encryption "$work/fechado.pdf")"
for expected in "R = 3" "P = -3900" "User password = " "print low resolution: allowed" \
    "extract for any purpose: not allowed"; do
    grep -qF "$expected" <<<"$enc" || fail "show-encryption sem '$expected'"
done
pdfinfo "$work/aberto.pdf" | grep "Page size:       595.276 x 841.89 pts (A4)" >/dev/null || fail "tamanho"
pdfinfo "$work/aberto.pdf" | grep "Subject:         Miolo - " >/dev/null || fail "assunto"
[ "$(pdfinfo "$work/frente.pdf" | awk '/^Pages:/ {print $2}')" = 1 ] || fail "seleção"
[ -n "$(pdftotext "$work/fechado.pdf" - | tr -d '[:space:]')" ] || fail "texto vazio"
# Cover sheet: one A4 page; the front cover's title on the right half, the credit line on the left.
"$tool" "$crd" "$work/capa.pdf" --produto capa --assets "$assets"
"$tool" "$crd" "$work/capa_fechada.pdf" --produto capa --proteger --assets "$assets"
"$tool" "$crd" "$work/capa_vazia.pdf" --produto capa --paginas 2 --assets "$assets"
# E-book: A5 pages, inner pages plus both covers; a selection of the back cover only.
"$tool" "$crd" "$work/ebook.pdf" --produto ebook --assets "$assets"
"$tool" "$crd" "$work/ebook_verso.pdf" --produto ebook --paginas 99 --assets "$assets"
for f in capa capa_fechada capa_vazia ebook ebook_verso; do
    qpdf --check "$work/$f.pdf" >/dev/null || fail "qpdf --check $f"
done
qpdf --show-encryption "$work/capa_fechada.pdf" | grep -F "R = 3" >/dev/null || fail "capa não cifrada"
[ "$(qpdf --show-npages "$work/capa.pdf")" = 1 ] || fail "capa: páginas"
[ "$(qpdf --show-npages "$work/capa_vazia.pdf")" = 0 ] || fail "capa: seleção"
pdfinfo "$work/capa.pdf" | grep "Page size:       595.276 x 841.89 pts (A4)" >/dev/null || fail "capa: tamanho"
pdfinfo "$work/capa.pdf" | grep "Subject:         Capas - " >/dev/null || fail "capa: assunto"
[ -n "$(pdftotext -x 298 -y 0 -W 297 -H 842 "$work/capa.pdf" - | tr -d '[:space:]')" ] ||
    fail "capa: frente sem texto"
pdftotext -x 0 -y 0 -W 297 -H 421 "$work/capa.pdf" - | tr -s '[:space:]' ' ' |
    grep "Feito com Trovaleza" >/dev/null || fail "capa: sem crédito"
paginas="$(qpdf --show-npages "$work/ebook.pdf")"
[ "$paginas" -ge 3 ] || fail "ebook: páginas"
pdfinfo -f 1 -l "$paginas" "$work/ebook.pdf" | grep "^Page .* size:" | grep -v "419.528 x 595.276 pts" >/dev/null &&
    fail "ebook: tamanho"
pdfinfo "$work/ebook.pdf" | grep "Subject:         Ebook - " >/dev/null || fail "ebook: assunto"
[ "$(qpdf --show-npages "$work/ebook_verso.pdf")" = 0 ] || fail "ebook: seleção fora"
pdftotext -f "$paginas" -l "$paginas" "$work/ebook.pdf" - | tr -s '[:space:]' ' ' |
    grep "Feito com Trovaleza" >/dev/null || fail "ebook: verso sem crédito"
echo "ok"
