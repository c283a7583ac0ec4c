#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Trovaleza needs.
# Idempotent: quiet when everything is present; runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    # Qt 6 and the libraries the program links
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-pdf-dev qt6-speech-dev
    qt6-multimedia-dev qt6-svg-dev qt6-translations-l10n qt6-l10n-tools libgl-dev
    qcoro-qt6-dev nlohmann-json3-dev libzip-dev libharfbuzz-dev zlib1g-dev libssl-dev
    # tests and the outside tools they check files with
    libgtest-dev libgmock-dev qpdf poppler-utils epubcheck default-jre-headless zip unzip
    # font metrics used by the generators kept in scripts/ (and a CFF font for the PDF tests)
    fonts-urw-base35
    # a TrueType font the PDF writer tests embed
    fonts-dejavu-core
    # reading aloud: the speech engine with a Brazilian Portuguese voice, and audio playback
    qt6-speech-speechd-plugin speech-dispatcher-espeak-ng
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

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
