#!/usr/bin/env bash
# Installs the Debian packages that building and running Trovaleza need; with --tests also what
# only the tests need (outside checking tools, a private print server, a virtual display).
# Idempotent: quiet when everything is present; runs apt-get update only when something is missing.
set -euo pipefail

with_tests=0
for arg in "$@"; do
    case "$arg" in
    --tests) with_tests=1 ;;
    *)
        echo "Uso: $0 [--tests]" >&2
        exit 2
        ;;
    esac
done

PACKAGES=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    # Qt 6 and the libraries the program links
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-pdf-dev qt6-speech-dev
    qt6-multimedia-dev qt6-svg-dev qt6-translations-l10n qt6-l10n-tools libgl-dev
    # WebP pictures picked for flexible covers
    qt6-image-formats-plugins
    qcoro-qt6-dev nlohmann-json3-dev libzip-dev libharfbuzz-dev zlib1g-dev libssl-dev
    # font metrics used by the generators kept in scripts/ (and a CFF font for the PDF tests)
    fonts-urw-base35
    # a TrueType font the PDF writer tests embed
    fonts-dejavu-core
    # reading aloud: the speech engine with a Brazilian Portuguese voice, and audio playback
    qt6-speech-speechd-plugin speech-dispatcher-espeak-ng
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    # printing through CUPS, opening files and links, sharing by mail
    libcups2-dev cups-client xdg-utils
    # the emoji some of the program's messages carry
    fonts-noto-color-emoji
    # WebP pictures for covers and pages
    qt6-image-formats-plugins
)

TEST_PACKAGES=(
    # the test framework
    libgtest-dev libgmock-dev
    # outside tools the tests check files with
    qpdf poppler-utils epubcheck default-jre-headless zip unzip
    # ImageMagick: the preview bench compares the woodcut threshold with `convert -threshold`
    imagemagick
    # a private print server the printing tests start and stop themselves
    cups-daemon
    # a virtual display for looking at the program under a window system
    xvfb xauth
    # the Windows host: cross-compiled with mingw-w64 (posix threads; not the metapackage, which
    # switches to win32 threads) and run under wine (about 660 MiB); pefile reads its resources
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 python3-pefile
)

if [ "$with_tests" -eq 1 ]; then
    PACKAGES+=("${TEST_PACKAGES[@]}")
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Instalando pacotes: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
