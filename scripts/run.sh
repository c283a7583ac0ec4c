#!/usr/bin/env bash
# Installs what running needs, builds an optimised program into build-release/ (or
# $TROVALEZA_RUN_BUILD_DIR; the tests build into a folder of their own), and starts the editor
# (optionally with a booklet.crd). `cmake --install build-release` installs that program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_RUN_BUILD_DIR:-$root/build-release}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "O Trovaleza precisa de uma área de trabalho gráfica: nenhuma tela encontrada" \
        "(DISPLAY e WAYLAND_DISPLAY estão vazios)." >&2
    exit 1
fi
echo "Preparando o Trovaleza…"
"$root/scripts/setup.sh"
# A warning of a newer compiler must not stop a user's build.
CMAKE_BUILD_TYPE=Release TROVALEZA_BUILD_DIR="$build" "$root/scripts/build.sh" \
    -DTROVALEZA_BUILD_TESTS=OFF -DTROVALEZA_WARNINGS_AS_ERRORS=OFF
echo "Iniciando o Trovaleza…"
exec "$build/trovaleza" "$@"
