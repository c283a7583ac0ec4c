#!/usr/bin/env bash
# Configures and builds into build/ (or $TROVALEZA_BUILD_DIR), a Debug build unless
# CMAKE_BUILD_TYPE says otherwise. Extra arguments go to cmake. Uses ccache when it is installed.
# The cmake command comes from TROVALEZA_CMAKE (default cmake).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_BUILD_DIR:-$root/build}"
cmake="${TROVALEZA_CMAKE:-cmake}"
launcher=()
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
mkdir -p "$build"
echo "Configurando a compilação…"
# What configure prints stays in a log; its errors still reach the screen.
if ! "$cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Debug}" \
    "${launcher[@]}" "$@" >"$build/configurar.log"; then
    echo "A configuração da compilação falhou; o registro está em $build/configurar.log." >&2
    exit 1
fi
echo "Compilando…"
"$cmake" --build "$build" --parallel "${TROVALEZA_JOBS:-$(nproc)}"
