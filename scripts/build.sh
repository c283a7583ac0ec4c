#!/usr/bin/env bash
# Configures and builds into build/ (or $TROVALEZA_BUILD_DIR), a Debug build unless
# CMAKE_BUILD_TYPE says otherwise. Extra arguments go to cmake. Uses ccache when it is installed.
# Warnings are errors here (developers' and the tests' builds) unless an argument says
# -DTROVALEZA_WARNINGS_AS_ERRORS=OFF, as run.sh's build for users does.
# A folder already configured with the same options is not configured again: the build itself
# re-runs CMake when a CMake file changed.
# The cmake command comes from TROVALEZA_CMAKE (default cmake).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_BUILD_DIR:-$root/build}"
cmake="${TROVALEZA_CMAKE:-cmake}"
options=(-DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Debug}" -DTROVALEZA_WARNINGS_AS_ERRORS=ON)
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null 2>&1; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
options+=("$@")

# The value the folder's cache holds for a variable; fails when it holds none.
cached() {
    local line
    line="$(grep -m 1 -E "^$1(:[A-Za-z]+)?=" "$build/CMakeCache.txt")" || return 1
    printf '%s\n' "${line#*=}"
}

# Yes when the folder was configured from this tree for Ninja and its cache already holds every
# -DNAME=VALUE given (the last one of a name counts, as for cmake); any other argument needs
# a configure.
configured() {
    [ -f "$build/build.ninja" ] && [ -f "$build/CMakeCache.txt" ] || return 1
    [ "$(cached CMAKE_HOME_DIRECTORY)" = "$root" ] || return 1
    [ "$(cached CMAKE_GENERATOR)" = Ninja ] || return 1
    local -A wanted=()
    local arg spec name value
    for arg in "${options[@]}"; do
        case "$arg" in
        -D?*=*)
            spec="${arg#-D}"
            name="${spec%%=*}"
            wanted["${name%%:*}"]="${spec#*=}"
            ;;
        *) return 1 ;;
        esac
    done
    for name in "${!wanted[@]}"; do
        value="$(cached "$name")" || return 1
        [ "$value" = "${wanted[$name]}" ] || return 1
    done
}

if ! configured; then
    mkdir -p "$build"
    echo "Configurando a compilação…"
    # What configure prints stays in a log; its errors still reach the screen.
    if ! "$cmake" -S "$root" -B "$build" -G Ninja "${options[@]}" >"$build/configurar.log"; then
        echo "A configuração da compilação falhou; o registro está em $build/configurar.log." >&2
        exit 1
    fi
fi
echo "Compilando…"
"$cmake" --build "$build" --parallel "${TROVALEZA_JOBS:-$(nproc)}"
