#!/usr/bin/env bash
# Configures and builds into build/ (or $TROVALEZA_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Debug}" "$@" >/dev/null
cmake --build "$build" --parallel "${TROVALEZA_JOBS:-$(nproc)}"
