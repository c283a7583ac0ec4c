#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (optionally with a booklet.crd).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
TROVALEZA_BUILD_DIR="$build" "$root/scripts/build.sh"
if [ ! -x "$build/trovaleza" ]; then
    echo "O editor ainda não tem tela: esta versão traz só as bibliotecas e os testes (./scripts/test.sh)." >&2
    exit 1
fi
exec "$build/trovaleza" "$@"
