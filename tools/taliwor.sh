#!/usr/bin/env bash
# Sets up a Debian machine for Taliwor, builds it, and starts it or runs its tests.
#   tools/taliwor.sh run     install what building and running needs (12 packages) where it is
#                            missing, build the two programs (taliwor and
#                            taliwor-export, no tests), start taliwor
#   tools/taliwor.sh test    install the rest too (the compilers of the fuzzers and sanitizers,
#                            Xvfb, Chromium, Godot 3, Tiled, lintian...), build (warnings are
#                            errors), run every test,
#                            check the Debian package made from that build, fuzz the character
#                            line, the list reader, the sheet check and the role file for 32 s in all, run
#                            the exporter's tests under the thread sanitizer, then run the whole
#                            suite again under the address, leak and UB sanitizers
#   tools/taliwor.sh package install what is missing, build in Release, make the Debian package
#                            build/package/taliwor_<version>_<arch>.deb
#   tools/taliwor.sh bench   install what is missing, build in Release (and the soak under the
#                            sanitizers), run the benchmarks
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# What building and running the two programs needs: `run` installs these alone.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n fonts-liberation2
    libgif-dev libimagequant-dev zlib1g-dev libdeflate-dev libicu-dev
)
# libdeflate-dev: an own sheet's PNG is inflated whole in one decode, several times as fast as
# zlib's stream; the pages' PNG are deflated by libdeflate in bands on every worker, joined into
# one stream (it deflates only whole buffers: each band's final block is made to lead into the
# next band, found by walking the band's codes); zlib1g-dev: the checksums' combination and the
# long search of the 4:1 pages' bands, which libdeflate's levels match only far more slowly or
# with larger pages. qt6-translations-l10n: Qt's own texts in the
# window's dialogs speak Polish. fonts-liberation2: the window's face where MS Sans Serif is
# missing. libicu-dev: Unicode's confusables table and character names, to name a letter of
# another script that looks Latin in a name the user typed (message/lookalike.h).
# What the tests, the package check, the fuzzers and the benchmarks need besides: `test`,
# `package` and `bench` install these too.
test_packages=(
    clang libclang-rt-14-dev
    xvfb xauth xdotool imagemagick
    libbenchmark-dev gifsicle libxdamage-dev
    desktop-file-utils appstream dpkg-dev file lintian
    # the real readers of the exports: Phaser and PixiJS run in Chromium; Godot 3 and Tiled
    # (with its tmxrasterizer) load the engine formats
    chromium
    godot3 tiled
)
# gifsicle: the benchmark's yardstick for the GIFs. libxdamage-dev: the benchmark watches the
# program from outside, through the X server's DAMAGE extension (bench/damage_watch.cpp).
# Debian's npm, unless an npm is already there (Node.js from elsewhere brings its own, and
# Debian's package would conflict with it).
command -v npm >/dev/null 2>&1 || test_packages+=(npm)

# Runs apt-get with Arguments; while another package manager (an update in the background, a
# software centre) holds the package database, waits for it, saying so once, instead of
# failing. ASSUMPTION: apt's message for a held lock starts "Could not get lock" in English,
# which LC_ALL=C ensures.
apt_get() {
    local said=0 status=0 errors
    while :; do
        errors=$(mktemp)
        status=0
        LC_ALL=C DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "$@" 2>"$errors" || status=$?
        if [ $status -ne 0 ] && grep -q 'Could not get lock\|Unable to lock' "$errors"; then
            if [ $said -eq 0 ]; then
                echo "Another package manager is at work ($(grep -o 'held by process [0-9]* ([^)]*)' "$errors" | head -1)); waiting for it to finish..."
                said=1
            fi
            rm -f "$errors"
            sleep 3
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return $status
    done
}

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# Installs those of the packages named that are missing.
install_missing() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq "${missing[@]}"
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
        sheetcheck:tests/fuzz/corpus_sheetcheck rolefile:tests/fuzz/corpus_rolefile \
        rowdeflate:tests/fuzz/corpus_rowdeflate; do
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

# Phaser 3 and PixiJS 8 for the engine loader tests, installed with npm under the build folder
# (never committed), both in one install: npm drops from the folder what an install does not
# name. Without them, or without Chromium, those tests are skipped.
install_npm_engines() {
    [ -f build/npm/node_modules/phaser/dist/phaser.min.js ] \
        && [ -f build/npm/node_modules/pixi.js/dist/pixi.min.js ] && return 0
    mkdir -p build/npm
    npm install --prefix build/npm --no-audit --no-fund --no-save phaser@3.90.0 pixi.js@8.23.0 \
        >/dev/null 2>&1 \
        || echo "npm could not install Phaser 3 and PixiJS 8: the engine loader tests will be skipped" >&2
}

case "${1:-run}" in
run)
    install_missing "${packages[@]}"
    # Only the programs' own targets: no test suite to build before the first start.
    build app
    exec build/app/app/taliwor "${@:2}"
    ;;
test)
    install_missing "${packages[@]}" "${test_packages[@]}"
    install_npm_engines
    build ci
    ctest --preset ci -j "$jobs"
    # The package of the build just tested, so that no second, optimised build is needed.
    tools/check-package.sh build/ci
    fuzz
    # The exporter's workers, its output set and its command line under the thread sanitizer:
    # only their targets are built, so that it costs minutes, not a second whole suite.
    build tsan
    ctest --preset tsan -j "$jobs"
    # Last, so that the run ends on the test runner's own summary.
    build asan
    ctest --preset asan -j "$jobs"
    ;;
package)
    install_missing "${packages[@]}" "${test_packages[@]}"
    build package
    cpack --preset package
    ls build/package/taliwor_*.deb
    ;;
bench)
    install_missing "${packages[@]}" "${test_packages[@]}"
    build release
    build bench-asan
    exec bench/run.sh build/release build/bench-asan
    ;;
*)
    echo "usage: $0 [run|test|package|bench]" >&2
    exit 2
    ;;
esac
