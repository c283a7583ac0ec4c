#!/usr/bin/env bash
# Regenerates the packages shipped in assets/ (the blank booklet and the example booklet).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TROVALEZA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target trovaleza_make_packages
"$build/tools/trovaleza_make_packages" "$root"
