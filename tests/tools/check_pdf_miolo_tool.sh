#!/usr/bin/env bash
# Writes the inner pages of a real package with the test tool, protected and unprotected, and
# checks the files with qpdf and poppler-utils.
set -euo pipefail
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
qpdf --show-encryption "$work/aberto.pdf" | grep -q "File is not encrypted" || fail "aberto cifrado"
enc="$(qpdf --show-encryption "$work/fechado.pdf")"
for expected in "R = 3" "P = -3900" "User password = " "print low resolution: allowed" \
    "extract for any purpose: not allowed"; do
    grep -qF "$expected" <<<"$enc" || fail "show-encryption sem '$expected'"
done
pdfinfo "$work/aberto.pdf" | grep -q "Page size:       595.276 x 841.89 pts (A4)" || fail "tamanho"
pdfinfo "$work/aberto.pdf" | grep -q "Subject:         Miolo - " || fail "assunto"
[ "$(pdfinfo "$work/frente.pdf" | awk '/^Pages:/ {print $2}')" = 1 ] || fail "seleção"
[ -n "$(pdftotext "$work/fechado.pdf" - | tr -d '[:space:]')" ] || fail "texto vazio"
echo "ok"
