#!/usr/bin/env bash
# Installs what running needs, builds, and starts the editor (optionally with a booklet.crd).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_BUILD_DIR:-$root/build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "O Trovaleza precisa de uma área de trabalho gráfica: nenhuma tela encontrada" \
        "(DISPLAY e WAYLAND_DISPLAY estão vazios)." >&2
    exit 1
fi
"$root/scripts/setup.sh"
TROVALEZA_BUILD_DIR="$build" "$root/scripts/build.sh" -DTROVALEZA_BUILD_TESTS=OFF
exec "$build/trovaleza" "$@"
