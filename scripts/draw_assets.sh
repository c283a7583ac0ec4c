#!/usr/bin/env bash
# Draws the pictures under assets/images/ (border frames, logos, dashboard buttons, background)
# with a small Qt program built in a temporary folder. Needs what scripts/setup.sh installs.
# The output is deterministic: running it again rewrites the same pictures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake -S "$root/scripts/draw_assets" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work" >/dev/null
QT_QPA_PLATFORM=offscreen "$work/draw_assets" "$root/assets"
