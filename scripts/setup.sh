#!/usr/bin/env bash
# Installs the Debian packages that building and running Trovaleza need; with --tests also what
# only the tests need (outside checking tools, a private print server, a virtual display).
# Idempotent: quiet when everything is present; runs apt-get update only when something is missing.
# Shows apt's download progress; the unpacking and configuring lines go to a log named on failure.
# The commands come from TROVALEZA_APT_GET, TROVALEZA_DPKG_QUERY, TROVALEZA_APT_CACHE and
# TROVALEZA_SUDO (default apt-get, dpkg-query, apt-cache, sudo).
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
)

TEST_PACKAGES=(
    # the test framework
    libgtest-dev libgmock-dev
    # a compiler cache: rebuilds after a change or a switch of branch take seconds
    ccache
    # outside tools the tests check files with
    qpdf poppler-utils epubcheck default-jre-headless zip unzip
    # ImageMagick: the preview bench compares the woodcut threshold with `convert -threshold`
    imagemagick
    # a private print server the printing tests start and stop themselves
    cups-daemon
    # a virtual display for looking at the program under a window system, and clicks and keys
    # sent to it there
    xvfb xauth xdotool
    # the Windows host: cross-compiled with mingw-w64 (posix threads; not the metapackage, which
    # switches to win32 threads) and run under wine (about 660 MiB); pefile reads its resources
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 python3-pefile
)

if [ "$with_tests" -eq 1 ]; then
    PACKAGES+=("${TEST_PACKAGES[@]}")
fi

apt_get="${TROVALEZA_APT_GET:-apt-get}"
apt_cache="${TROVALEZA_APT_CACHE:-apt-cache}"
dpkg_query="${TROVALEZA_DPKG_QUERY:-dpkg-query}"
sudo_cmd="${TROVALEZA_SUDO:-sudo}"

# One question to dpkg for all packages (one call per package took seconds); a package it does
# not know is left out of its answer, one it knows but that is not installed has another state.
declare -A installed=()
while read -r name _ ok state; do
    [ "$ok $state" = "ok installed" ] && installed["$name"]=1
done < <("$dpkg_query" -W --showformat='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for pkg in "${PACKAGES[@]}"; do
    [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v "$sudo_cmd" >/dev/null 2>&1; then
        {
            echo "Faltam pacotes e este usuário não pode instalá-los: o comando sudo não existe."
            echo "Rode este script como root (por exemplo: su -c '$0 $*') ou peça a quem"
            echo "administra a máquina que instale estes pacotes Debian:"
            echo "    ${missing[*]}"
        } >&2
        exit 1
    fi
    sudo=("$sudo_cmd")
fi

export DEBIAN_FRONTEND=noninteractive
log="$(mktemp "${TMPDIR:-/tmp}/trovaleza-instalacao.XXXXXX.log")"
failed() {
    echo "$1 O registro completo está em: $log" >&2
    tail -n 20 "$log" >&2
    exit 1
}

echo "Atualizando a lista de pacotes…"
"${sudo[@]}" "$apt_get" update || failed "Não foi possível atualizar a lista de pacotes."

# How many packages the install brings in, dependencies included, and the disk space they take.
plan="$("${sudo[@]}" "$apt_get" install -s "${missing[@]}" 2>>"$log")" ||
    failed "Não foi possível planejar a instalação de: ${missing[*]}."
new=()
while read -r word name _; do
    [ "$word" = Inst ] && new+=("$name")
done <<<"$plan"
kib=0
if [ ${#new[@]} -gt 0 ]; then
    kib="$("$apt_cache" show --no-all-versions "${new[@]}" 2>/dev/null |
        awk '/^Installed-Size:/ { sum += $2 } END { print sum + 0 }')"
fi
echo "Instalando ${#new[@]} pacotes ($(((kib + 512) / 1024)) MiB)…"

# The download with apt's own progress, then the unpacking out of the way.
"${sudo[@]}" "$apt_get" install -y --download-only "${missing[@]}" ||
    failed "Não foi possível baixar os pacotes."
echo "Desempacotando e configurando os pacotes…"
"${sudo[@]}" "$apt_get" install -y "${missing[@]}" >>"$log" 2>&1 ||
    failed "A instalação dos pacotes falhou."
rm -f "$log"
