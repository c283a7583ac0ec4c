#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test. Arguments go to
# ctest.
#
#   --sanitizers  builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
#                 (or $TROVALEZA_ASAN_BUILD_DIR) and runs the same tests there; any report of
#                 either fails the test that caused it. A heavy build: CI keeps the plain run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_BUILD_DIR:-$root/build}"
sanitizers=0
if [ "${1:-}" = --sanitizers ]; then
    sanitizers=1
    shift
    build="${TROVALEZA_ASAN_BUILD_DIR:-$root/build-asan}"
fi
"$root/scripts/setup.sh" --tests
if [ "$sanitizers" -eq 1 ]; then
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    TROVALEZA_BUILD_DIR="$build" "$root/scripts/build.sh" -DTROVALEZA_BUILD_TESTS=ON \
        -DTROVALEZA_WARNINGS_AS_ERRORS=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
    # The integration tests load the program's library into a process that already holds the same
    # code; level 1 reports only duplicate globals whose sizes differ.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:detect_odr_violation=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    # Leaks inside system libraries the program only calls (caches kept for the process's life).
    # The instrumented code runs several times slower: the tests wait that much longer.
    export TROVALEZA_TEST_TIME_SCALE="${TROVALEZA_TEST_TIME_SCALE:-4}"
    export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
else
    TROVALEZA_BUILD_DIR="$build" "$root/scripts/build.sh" -DTROVALEZA_BUILD_TESTS=ON \
        -DTROVALEZA_WARNINGS_AS_ERRORS=ON
fi
export QT_QPA_PLATFORM=offscreen
cd "$build"
echo "Rodando os testes…"
ctest --output-on-failure --parallel "$(nproc)" "$@"
