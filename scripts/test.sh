#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" --tests
TROVALEZA_BUILD_DIR="$build" "$root/scripts/build.sh" -DTROVALEZA_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
