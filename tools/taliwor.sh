#!/usr/bin/env bash
# Sets up a Debian machine for Taliwor, builds it, and starts it or runs its tests.
#   tools/taliwor.sh run     install what is missing, build the two programs (taliwor and
#                            taliwor-export, no tests), start taliwor
#   tools/taliwor.sh test    install what is missing, build (warnings are errors), run every test,
#                            check the Debian package made from that build, fuzz the character
#                            line, the list reader, the sheet check and the role file for 32 s in all, then run
#                            the whole suite again under the address, leak and UB sanitizers
#   tools/taliwor.sh package install what is missing, build in Release, make the Debian package
#                            build/package/taliwor_<version>_<arch>.deb
#   tools/taliwor.sh bench   install what is missing, build in Release (and the soak under the
#                            sanitizers), run the benchmarks
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    xvfb xauth xdotool imagemagick fonts-liberation2
    libbenchmark-dev gifsicle
    desktop-file-utils appstream dpkg-dev file lintian
    pkg-config libgif-dev libimagequant-dev zlib1g-dev libdeflate-dev
    # the real readers of the exports: Phaser runs in Chromium; Godot 3 and Tiled (with its
    # tmxrasterizer) load the engine formats
    chromium
    godot3 tiled
)
# libdeflate-dev: the pages' PNG are deflated by libdeflate in bands on every worker, joined into
# one stream (it deflates only whole buffers: each band's final block is made to lead into the
# next band, found by inflating the band with zlib); zlib1g-dev: that join, the checksums'
# combination and the long search of the 4:1 pages' bands, which libdeflate's levels match only
# far more slowly. gifsicle: the benchmark's yardstick for the GIFs.
# Debian's npm, unless an npm is already there (Node.js from elsewhere brings its own, and
# Debian's package would conflict with it).
command -v npm >/dev/null 2>&1 || packages+=(npm)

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

# Parallel jobs of every build and test run: TALIWOR_JOBS, or every core.
jobs=${TALIWOR_JOBS:-$(nproc)}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

# A bounded libFuzzer run of each fuzz target (clang, address and UB sanitizers), starting from
# its seed corpus, 8 s each. New inputs and any crashing one go
# to build/fuzz/run/TARGET; a crash, a sanitizer report or a failed check makes the fuzzer exit
# non-zero, which fails the test command.
fuzz() {
    build fuzz
    local target seeds out
    for target in charline:tests/fuzz/corpus listreader:tests/fuzz/corpus_listreader \
        sheetcheck:tests/fuzz/corpus_sheetcheck rolefile:tests/fuzz/corpus_rolefile; do
        seeds=${target#*:}
        target=fuzz_${target%%:*}
        out=build/fuzz/run/$target
        rm -rf "$out"
        mkdir -p "$out/corpus"
        echo "Fuzzing $target for at most 8 s"
        # A small quarantine: the sheet check decodes pictures of up to 100 MiB, and the default
        # one holds freed ones until the resident set passes libFuzzer's 2 GB limit; 3 GB leaves
        # room for two such pictures in flight on top of the fuzzer's own corpus.
        if ! ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
            "build/fuzz/tests/fuzz/$target" -max_total_time=8 -runs=3000000 -rss_limit_mb=3072 \
            -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$seeds" >"$out/log" 2>&1; then
            cat "$out/log"
            echo "$target failed; the input is in $out/" >&2
            return 1
        fi
        grep -E '^Done|stat::number_of_executed_units' "$out/log" || true
    done
}

# Phaser 3 for the engine loader test, installed with npm under the build folder (never
# committed). Without it, or without Chromium, that one test is skipped.
install_phaser() {
    [ -f build/npm/node_modules/phaser/dist/phaser.min.js ] && return 0
    mkdir -p build/npm
    npm install --prefix build/npm --no-audit --no-fund --no-save phaser@3.90.0 >/dev/null 2>&1 \
        || echo "npm could not install Phaser 3: the engine loader test will be skipped" >&2
}

case "${1:-run}" in
run)
    install_missing
    # Only the programs' own targets: no test suite to build before the first start.
    build app
    exec build/app/app/taliwor "${@:2}"
    ;;
test)
    install_missing
    install_phaser
    build ci
    ctest --preset ci -j "$jobs"
    # The package of the build just tested, so that no second, optimised build is needed.
    tools/check-package.sh build/ci
    fuzz
    # Last, so that the run ends on the test runner's own summary.
    build asan
    ctest --preset asan -j "$jobs"
    ;;
package)
    install_missing
    build package
    cpack --preset package
    ls build/package/taliwor_*.deb
    ;;
bench)
    install_missing
    build release
    build bench-asan
    exec bench/run.sh build/release build/bench-asan
    ;;
*)
    echo "usage: $0 [run|test|package|bench]" >&2
    exit 2
    ;;
esac
