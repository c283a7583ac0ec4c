#!/usr/bin/env bash
# Cross-builds the Windows host with its test doubles, checks the executable's PE resources and
# runs it under wine in a fresh prefix on a private X server.
#   run_wine_tests.sh <source folder> <build folder>
# Pictures of the window go to <build folder>/../screenshots, for a person to look at.
# Every tool comes from scripts/setup.sh --tests; a missing one fails the test.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
build_dir=$2
here="$source_dir/tests/host/win32"
python=/usr/bin/python3 # the python3 on PATH may lack pefile

missing=()
for tool in cmake ninja x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix \
    x86_64-w64-mingw32-windres wine wineserver wineboot xvfb-run xauth; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
"$python" -c 'import pefile' 2>/dev/null || missing+=("python3-pefile")
if [ ${#missing[@]} -gt 0 ]; then
    echo "FAIL: missing ${missing[*]}; install them with scripts/setup.sh --tests" >&2
    exit 1
fi

mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
cross="$build_dir/cross"

echo "== cross build"
cmake -S "$here" -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$cross" -j3

echo "== static checks"
"$python" "$here/check_pe.py" "$cross/stage/trovaleza.exe"

echo "== under wine"
export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
# No prompt to install Mono or Gecko into the new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX" "$cross/runs"
# Only this prefix's server is stopped, whatever the outcome.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# The default 640x480x8 screen is too small for a 1920x1080 window at 144 DPI.
xvfb-run -a -s "-screen 0 2560x1600x24" bash -c '
    set -e
    wineboot -i >/dev/null 2>&1
    wineserver -w
    # One server for every run: each run then starts in about a second.
    wineserver -p
    "$0" "$1" "$2" "$3"
' "$python" "$here/wine_cases.py" "$cross" "$(dirname "$build_dir")/screenshots"
