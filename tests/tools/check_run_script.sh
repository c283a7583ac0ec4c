#!/usr/bin/env bash
# Runs scripts/run.sh from a copy of the scripts with stand-ins for apt-get, apt-cache,
# dpkg-query, sudo and cmake: the phase lines a newcomer sees, apt's download shown, dpkg's lines
# kept in a log that a failure names, the refusal without sudo, and that the program built to
# run (and installed by the README's command) is an optimised build in a folder of its own.
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FALHA: $*" >&2; exit 1; }

root="$work/root"
mkdir -p "$root/scripts" "$work/stubs" "$work/tmp"
cp "$src"/scripts/*.sh "$root/scripts/"
cp "$src/README.md" "$root/"
calls="$work/calls"
stubs="$work/stubs"

# Only "cmake" and "git" are missing ("cmake" never installed, "git" removed with its settings
# kept); apt brings one dependency more; 100 MiB each. dpkg-query answers in the format asked for.
cat >"$stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$STUB_CALLS"
format='${Status}' rc=0
for arg in "$@"; do
    case "$arg" in
    --showformat=*) format="${arg#--showformat=}" ;;
    -*) ;;
    *)
        status="install ok installed"
        case " ${STUB_MISSING-cmake git} " in *" $arg "*) status="deinstall ok config-files" ;; esac
        if [ "$arg" = cmake ] && [ "$status" != "install ok installed" ]; then
            echo "dpkg-query: no packages found matching $arg" >&2
            rc=1
            continue
        fi
        line="${format//'${Package}'/$arg}"
        printf '%b' "${line//'${Status}'/$status}"
        ;;
    esac
done
exit "$rc"
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STUB_CALLS"
case "$*" in
update) echo "Get:1 http://mirror.invalid bookworm InRelease [151 kB]" ;;
"install -s "*) shift 2; for p in "$@" libdependencia; do echo "Inst $p (1.0 Debian:12 [amd64])"; done ;;
*--download-only*) echo "Get:2 http://mirror.invalid bookworm/main cmake [8.2 MB]" ;;
"install -y "*)
    echo "Unpacking cmake (3.25.1-1) ..."
    echo "Setting up git (1:2.39.5-0) ..."
    if [ -n "${STUB_DPKG_FAILS:-}" ]; then
        echo "dpkg: error processing package git (--configure):"
        exit 100
    fi ;;
esac
STUB
cat >"$stubs/apt-cache" <<'STUB'
#!/usr/bin/env bash
shift 2
for p in "$@"; do printf 'Package: %s\nInstalled-Size: 102400\n\n' "$p"; done
STUB
cat >"$stubs/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $1" >>"$STUB_CALLS"
exec "$@"
STUB
# A user who is not root.
printf '#!/usr/bin/env bash\necho 1000\n' >"$stubs/id"
cat >"$stubs/cmake" <<'STUB'
#!/usr/bin/env bash
echo "cmake $*" >>"$STUB_CALLS"
if [ "$1" = --build ]; then
    echo "[1/1] Linking CXX executable trovaleza"
    printf '#!/usr/bin/env bash\necho "programa iniciado: $*"\n' >"$2/trovaleza"
    chmod +x "$2/trovaleza"
else
    echo "-- Configuring done"
fi
STUB
chmod +x "$stubs"/*

run() {
    : >"$calls"
    env -u TROVALEZA_RUN_BUILD_DIR PATH="$stubs:$PATH" TROVALEZA_JOBS=2 TMPDIR="$work/tmp" STUB_CALLS="$calls" DISPLAY=:7 \
        TROVALEZA_APT_GET="$stubs/apt-get" TROVALEZA_APT_CACHE="$stubs/apt-cache" \
        TROVALEZA_DPKG_QUERY="$stubs/dpkg-query" TROVALEZA_SUDO="${SUDO_STUB-$stubs/sudo}" \
        TROVALEZA_CMAKE="$stubs/cmake" "$@" "$root/scripts/run.sh" livreto.crd \
        >"$work/out" 2>"$work/err"
}

# A first run: one line per phase, in order, with apt's download and ninja's progress between.
run env || fail "run.sh saiu com erro: $(cat "$work/err")"
expected=(
    "Preparando o Trovaleza…"
    "Atualizando a lista de pacotes…"
    "Get:1 http://mirror.invalid bookworm InRelease [151 kB]"
    "Instalando 3 pacotes (300 MiB)…"
    "Get:2 http://mirror.invalid bookworm/main cmake [8.2 MB]"
    "Desempacotando e configurando os pacotes…"
    "Configurando a compilação…"
    "Compilando…"
    "[1/1] Linking CXX executable trovaleza"
    "Iniciando o Trovaleza…"
    "programa iniciado: livreto.crd"
)
diff <(printf '%s\n' "${expected[@]}") "$work/out" >&2 || fail "linhas de run.sh"
grep -q "^sudo $stubs/apt-get" "$calls" || fail "apt-get sem sudo"
# dpkg is asked once about every package, and only what it lacks is installed.
[ "$(grep -c '^dpkg-query' "$calls")" -eq 1 ] || fail "dpkg-query chamado por pacote"
for pkg in cmake git qt6-base-dev libzip-dev; do
    grep -q "^dpkg-query .* $pkg\( \|$\)" "$calls" || fail "dpkg-query sem $pkg"
done
grep -qx "apt-get install -y cmake git" "$calls" || fail "instalados: $(grep 'install -y' "$calls")"
[ -z "$(ls "$work/tmp")" ] || fail "registro deixado após instalação bem-sucedida"

# The program to run is a Release build in build-release/, never the tests' build/, and the
# README's install command installs that folder.
configure="$(grep '^cmake -S' "$calls")"
grep -qF -- "-B $root/build-release " <<<"$configure" || fail "pasta de compilação: $configure"
grep -qF -- "-DCMAKE_BUILD_TYPE=Release " <<<"$configure" || fail "tipo de compilação: $configure"
grep -qF -- "-DTROVALEZA_BUILD_TESTS=OFF" <<<"$configure" || fail "testes compilados: $configure"
# A warning must not stop a user's build: the last word on warnings as errors is off.
[ "$(grep -o -- '-DTROVALEZA_WARNINGS_AS_ERRORS=[A-Z]*' <<<"$configure" | tail -n 1)" = \
    -DTROVALEZA_WARNINGS_AS_ERRORS=OFF ] || fail "avisos como erros: $configure"
grep -qxF "cmake --build $root/build-release --parallel 2" "$calls" || fail "compilação"
installed="$(grep -o 'cmake --install [^ ]*' "$root/README.md" | sort -u)"
[ "$installed" = "cmake --install build-release" ] || fail "README instala: $installed"

# Nothing missing: no package manager, straight to the build.
run env STUB_MISSING="" || fail "run.sh sem pacotes faltando"
! grep -q apt-get "$calls" || fail "apt-get chamado sem nada faltando"
[ "$(sed -n 2p "$work/out")" = "Configurando a compilação…" ] || fail "segunda linha sem instalação"

# dpkg fails: its lines are in the log the message names, not on the screen; nothing is built.
if run env STUB_DPKG_FAILS=1; then fail "falha do dpkg dada como sucesso"; fi
log="$(sed -n 's/.*O registro completo está em: //p' "$work/err")"
[ -n "$log" ] && [ -f "$log" ] || fail "registro não nomeado: $(cat "$work/err")"
grep -q "^Setting up git" "$log" || fail "linhas do dpkg fora do registro"
grep -q "^dpkg: error processing package git" "$log" || fail "erro do dpkg fora do registro"
! grep -q "Setting up\|Unpacking" "$work/out" || fail "linhas do dpkg na tela"
! grep -q '^cmake' "$calls" || fail "compilou após falha na instalação"

# No sudo for a user who is not root: what to do, and which packages, in Portuguese.
if SUDO_STUB="$work/nenhum/sudo" run env; then fail "sem sudo dado como sucesso"; fi
grep -q "Rode este script como root" "$work/err" || fail "sem sudo: $(cat "$work/err")"
grep -qx "    cmake git" "$work/err" || fail "sem sudo, pacotes: $(cat "$work/err")"
! grep -q apt-get "$calls" || fail "apt-get chamado sem sudo"
echo "ok"
