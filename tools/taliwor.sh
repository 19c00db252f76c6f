#!/usr/bin/env bash
# Sets up a Debian machine for Taliwor, builds it, and starts it or runs its tests.
#   tools/taliwor.sh run     install what is missing, build, start the program
#   tools/taliwor.sh test    install what is missing, build (warnings are errors), run every test,
#                            then the whole suite again under the address and UB sanitizers
#   tools/taliwor.sh bench   install what is missing, build in Release, run the benchmarks
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    xvfb xauth imagemagick fonts-liberation2
    libbenchmark-dev
)

install_missing() {
    local missing=() package
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

jobs=$(nproc)

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

case "${1:-run}" in
run)
    install_missing
    build default
    exec build/default/app/taliwor
    ;;
test)
    install_missing
    build ci
    ctest --preset ci -j "$jobs"
    build asan
    ctest --preset asan -j "$jobs"
    ;;
bench)
    install_missing
    build release
    exec bench/run.sh build/release
    ;;
*)
    echo "usage: $0 [run|test|bench]" >&2
    exit 2
    ;;
esac
