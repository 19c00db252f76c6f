#!/usr/bin/env bash
# tools/check-package.sh BUILD_DIR: makes the Debian package of an already built folder with
# CPack and checks it without installing it: its name and file name, a Depends line that
# dpkg-shlibdeps filled (and the libraries opened with dlopen), that it holds exactly what
# `cmake --install` puts in /usr, and that lintian finds no error and no warning in it.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
out=$build/package
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out.log" 2>&1 \
    || { cat "$out.log"; echo "cpack failed" >&2; exit 1; }

debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb in $out" >&2; exit 1; }
deb=${debs[0]}
failed=0
fail() { echo "package check: $*" >&2; failed=1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = taliwor ] || fail "package name is '$(field Package)', not taliwor"
want_name="taliwor_$(field Version)_$(dpkg --print-architecture).deb"
[ "$(basename "$deb")" = "$want_name" ] || fail "file name is $(basename "$deb"), not $want_name"
# The entries come from shlibdeps, but for the two libraries the exporter opens with dlopen,
# which the build names from the packages holding them, and Qt's Polish translations.
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libgif7 libimagequant0 \
    qt6-translations-l10n; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: '$depends'"
done

# What the package holds against what an install of the same build puts under the prefix.
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "/", $6); print $6 }' | sort)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" >/dev/null
installed=$(cd "$stage" && find . -type f | sed 's|^\.||' | sort)
if [ "$listed" != "$installed" ]; then
    fail "package contents differ from cmake --install:"
    diff <(echo "$installed") <(echo "$listed") >&2 || true
fi
for path in /usr/bin/taliwor /usr/share/applications/org.example.Taliwor.desktop \
    /usr/share/metainfo/org.example.Taliwor.metainfo.xml /usr/share/man/man1/taliwor.1.gz \
    /usr/share/doc/taliwor/copyright /usr/share/doc/taliwor/changelog.gz \
    /usr/share/taliwor/sheets/{korpus,twarze,bron,tarcze}.png \
    /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/org.example.Taliwor.png; do
    grep -qxF "$path" <<<"$listed" || fail "package lacks $path"
done
dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/taliwor" && $1 != "-rwxr-xr-x" { exit 1 }' \
    || fail "/usr/bin/taliwor is not -rwxr-xr-x"

# Debian's own package checks; informational tags (hardening hints among them) are allowed.
if ! lintian_report=$(lintian --fail-on error,warning "$deb" 2>&1); then
    printf '%s\n' "$lintian_report" >&2
    fail "lintian reports errors or warnings"
fi

[ $failed -eq 0 ] || exit 1
echo "Package $(basename "$deb"): $(stat -c %s "$deb") bytes, $(wc -l <<<"$listed") files"
echo "Depends: $depends"
