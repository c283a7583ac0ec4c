#!/usr/bin/env bash
# Fetches the fonts shipped under assets/fonts/ and writes each one's licence beside it.
# One-off tool: the build and the tests use the committed files, not this script.
#
# Needs: npm (with access to the npm registry), tar, Debian's `woff2` (woff2_decompress) and
# `python3-fonttools` (run with /usr/bin/python3, for reading the fonts' name tables).
#
# Every font is an unchanged SIL Open Font License 1.1 font:
#   - families offered under their own names come from the npm packages @expo-google-fonts/*
#     (whole TTF files) or, where no such package exists, from @fontsource/* (WOFF2 files of the
#     "latin" range, decompressed to TTF: the only form those packages ship);
#   - the program's own family names get a font of fitting character (old letterpress and wood
#     type, as on cordel booklets) under the file name the program looks for:
#       Trovaleza   -> IM FELL English Roman  (Trovaleza-Regular.ttf)
#       Zaruvevid   -> Rye                    (zaruvevid.ttf)
#       Dazize      -> Sancreek               (dazize_.ttf)
#       TavosCordel -> Ewert                  (TavosCordel-Demo.otf; TrueType outlines)
# Packages that ship no licence file get one built from the OFL 1.1 text of another package of
# the same licence and the copyright line of the font's own name table.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/assets/fonts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

PY=/usr/bin/python3
command -v woff2_decompress >/dev/null || { echo "instale o pacote Debian woff2" >&2; exit 1; }
"$PY" -c "import fontTools" 2>/dev/null || { echo "instale o pacote Debian python3-fonttools" >&2; exit 1; }

# package@version | file inside the package | target under assets/fonts | licence file target
FONTS=(
    "@expo-google-fonts/im-fell-english@0.4.0|400Regular/IMFellEnglish_400Regular.ttf|Trovaleza-Regular.ttf|Trovaleza-Regular.OFL.txt"
    "@expo-google-fonts/rye@0.4.1|400Regular/Rye_400Regular.ttf|zaruvevid.ttf|zaruvevid.OFL.txt"
    "@expo-google-fonts/sancreek@0.2.3|Sancreek_400Regular.ttf|dazize_.ttf|dazize_.OFL.txt"
    "@expo-google-fonts/ewert@0.3.0|400Regular/Ewert_400Regular.ttf|TavosCordel-Demo.otf|TavosCordel-Demo.OFL.txt"
    "@expo-google-fonts/bagel-fat-one@0.4.0|400Regular/BagelFatOne_400Regular.ttf|Bagel_Fat_One/BagelFatOne-Regular.ttf|Bagel_Fat_One/OFL.txt"
    "@expo-google-fonts/courier-prime@0.4.1|400Regular/CourierPrime_400Regular.ttf|Courier_Prime/CourierPrime-Regular.ttf|Courier_Prime/OFL.txt"
    "@fontsource/blaka-hollow@4.5.3|files/blaka-hollow-latin-400-normal.woff2|Blaka_Hollow/BlakaHollow-Regular.ttf|Blaka_Hollow/OFL.txt"
    "@expo-google-fonts/bungee@0.4.1|400Regular/Bungee_400Regular.ttf|Bungee/Bungee-Regular.ttf|Bungee/OFL.txt"
    "@expo-google-fonts/bungee-inline@0.2.3|BungeeInline_400Regular.ttf|Bungee_Inline/BungeeInline-Regular.ttf|Bungee_Inline/OFL.txt"
    "@expo-google-fonts/bungee-shade@0.4.1|400Regular/BungeeShade_400Regular.ttf|Bungee_Shade/BungeeShade-Regular.ttf|Bungee_Shade/OFL.txt"
    "@expo-google-fonts/butcherman@0.4.1|400Regular/Butcherman_400Regular.ttf|Butcherman/Butcherman-Regular.ttf|Butcherman/OFL.txt"
    "@expo-google-fonts/chango@0.4.1|400Regular/Chango_400Regular.ttf|Chango/Chango-Regular.ttf|Chango/OFL.txt"
    "@fontsource/danfo@5.3.0|files/danfo-latin-400-normal.woff2|Danfo/Danfo-Regular-VariableFont_ELSH.ttf|Danfo/OFL.txt"
    "@expo-google-fonts/fredoka@0.4.1|500Medium/Fredoka_500Medium.ttf|Fredoka/Fredoka-Medium.ttf|Fredoka/OFL.txt"
    "@expo-google-fonts/kavoon@0.2.3|Kavoon_400Regular.ttf|Kavoon/Kavoon-Regular.ttf|Kavoon/OFL.txt"
    "@fontsource/metamorphous@5.3.0|files/metamorphous-latin-400-normal.woff2|Metamorphous/Metamorphous-Regular.ttf|Metamorphous/OFL.txt"
    "@expo-google-fonts/oswald@0.4.2|500Medium/Oswald_500Medium.ttf|Oswald/Oswald-Medium.ttf|Oswald/OFL.txt"
    "@expo-google-fonts/passero-one@0.4.1|400Regular/PasseroOne_400Regular.ttf|Passero_One/PasseroOne-Regular.ttf|Passero_One/OFL.txt"
    "@fontsource/rubik-gemstones@5.3.0|files/rubik-gemstones-latin-400-normal.woff2|Rubik_Gemstones/RubikGemstones-Regular.ttf|Rubik_Gemstones/OFL.txt"
    "@fontsource/vampiro-one@5.3.0|files/vampiro-one-latin-400-normal.woff2|Vampiro_One/VampiroOne-Regular.ttf|Vampiro_One/OFL.txt"
)

# The OFL 1.1 terms, from a package that ships them (everything from the first rule line on).
npm pack --silent --pack-destination "$work" "@expo-google-fonts/rye@0.4.1" >/dev/null
mkdir -p "$work/ofl" && tar xzf "$work"/expo-google-fonts-rye-0.4.1.tgz -C "$work/ofl"
sed -n '/^-----/,$p' "$work/ofl/package/LICENSE_FONT" >"$work/ofl-terms.txt"

copyright_of() {
    "$PY" -c 'import sys
from fontTools.ttLib import TTFont
print(TTFont(sys.argv[1])["name"].getDebugName(0) or "")' "$1"
}

for spec in "${FONTS[@]}"; do
    IFS='|' read -r pkg inner target licence <<<"$spec"
    dir="$work/$(echo "$pkg" | tr '/@' '__')"
    mkdir -p "$dir"
    tgz="$(npm pack --silent --pack-destination "$dir" "$pkg")"
    tar xzf "$dir/$tgz" -C "$dir"
    src="$dir/package/$inner"
    mkdir -p "$(dirname "$out/$target")"
    case "$src" in
        *.woff2)
            woff2_decompress "$src" >/dev/null
            cp "${src%.woff2}.ttf" "$out/$target"
            how="decompressed from the WOFF2 file $inner of" ;;
        *)  cp "$src" "$out/$target"
            how="the file $inner of" ;;
    esac

    {
        echo "$(basename "$target"): the font \"$("$PY" -c 'import sys
from fontTools.ttLib import TTFont
print(TTFont(sys.argv[1])["name"].getDebugName(4))' "$out/$target")\", unchanged: $how the npm package ${pkg}."
        echo
        if [ -f "$dir/package/LICENSE_FONT" ]; then
            cat "$dir/package/LICENSE_FONT"
        elif [ -f "$dir/package/LICENSE" ] && grep -q "SIL Open Font License" "$dir/package/LICENSE"; then
            cat "$dir/package/LICENSE"
        else
            copyright_of "$out/$target"
            echo
            echo "This Font Software is licensed under the SIL Open Font License, Version 1.1."
            echo "This license is copied below, and is also available with a FAQ at:"
            echo "https://openfontlicense.org"
            echo
            echo
            cat "$work/ofl-terms.txt"
        fi
    } >"$out/$licence"
    echo "$target <- $pkg"
done
