#!/usr/bin/env bash
# Builds a one-file probe project whose only source has a warning, with the real scripts, CMake
# helpers and compiler: scripts/test.sh's builds (plain and --sanitizers) stop on the warning,
# run.sh's build for users and a plain cmake build do not. run.sh again on an unchanged probe
# skips the configure; after a CMake file changed, the build re-runs CMake itself.
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FALHA: $*" >&2; exit 1; }

root="$work/root"
mkdir -p "$root/scripts" "$root/cmake" "$work/stubs"
cp "$src"/scripts/*.sh "$src/scripts/lsan-suppressions.txt" "$root/scripts/"
cp "$src/cmake/TrovalezaHelpers.cmake" "$root/cmake/"
cat >"$root/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(Sonda LANGUAGES CXX)
include(cmake/TrovalezaHelpers.cmake)
add_executable(trovaleza sonda.cpp)
target_link_libraries(trovaleza PRIVATE trovaleza_warnings)
EOF
cat >"$root/sonda.cpp" <<'EOF'
#include <cstdio>
int main(int argc, char**) {
    int sobra = 0; // never read: -Wall warns
    std::printf("sonda iniciada com %d argumento(s)\n", argc - 1);
    return 0;
}
EOF
# Every package is installed.
cat >"$work/stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
for arg in "$@"; do
    case "$arg" in -*) ;; *) printf '%s install ok installed\n' "$arg" ;; esac
done
STUB
chmod +x "$work/stubs/dpkg-query"

script() {
    env -u TROVALEZA_BUILD_DIR -u TROVALEZA_RUN_BUILD_DIR -u TROVALEZA_ASAN_BUILD_DIR \
        -u CMAKE_BUILD_TYPE -u TROVALEZA_CMAKE TROVALEZA_JOBS=2 DISPLAY=:7 \
        TROVALEZA_DPKG_QUERY="$work/stubs/dpkg-query" "$root/scripts/$@" >"$work/out" 2>&1
}

# The user's program: the warning shows and the build goes on to start it.
script run.sh livreto.crd || fail "run.sh parou num aviso: $(cat "$work/out")"
grep -q "warning: unused variable" "$work/out" || fail "aviso não mostrado: $(cat "$work/out")"
grep -qx "sonda iniciada com 1 argumento(s)" "$work/out" || fail "não iniciou: $(cat "$work/out")"
grep -qx "Configurando a compilação…" "$work/out" || fail "primeira vez sem configurar"

# Again on the unchanged tree: no configure, straight to the (empty) build and the program.
script run.sh || fail "run.sh de novo: $(cat "$work/out")"
! grep -q "Configurando a compilação…" "$work/out" || fail "configurou sem nada mudado"
grep -qx "sonda iniciada com 0 argumento(s)" "$work/out" || fail "de novo: $(cat "$work/out")"
# A CMake file changed: the build re-runs CMake on its own.
echo "# mudou" >>"$root/CMakeLists.txt"
script run.sh || fail "run.sh após mudar o CMake: $(cat "$work/out")"
grep -q "Re-running CMake" "$work/out" || fail "CMake não reexecutado: $(cat "$work/out")"

# The tests' builds stop on the warning, before any test.
for args in "test.sh" "test.sh --sanitizers"; do
    # shellcheck disable=SC2086
    if script $args; then fail "$args passou com um aviso"; fi
    grep -q "error: unused variable" "$work/out" || fail "$args: $(cat "$work/out")"
    ! grep -q "Rodando os testes" "$work/out" || fail "$args rodou testes"
done

# A hand-made build (cmake alone, as the README's install reads it) treats warnings as warnings.
cmake -S "$root" -B "$work/manual" -G Ninja >/dev/null || fail "cmake manual"
cmake --build "$work/manual" >"$work/out" 2>&1 || fail "compilação manual: $(cat "$work/out")"
echo "ok"
