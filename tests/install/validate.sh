#!/bin/sh
# Runs the freedesktop validators on the desktop entry and the AppStream file where test_install
# put them (the prefix is $1). Any error, warning or hint fails; a validator that is not installed
# skips the test (77), since only the set-up script provides them.
set -u
prefix=$1
desktop=$prefix/share/applications/org.example.Taliwor.desktop
metainfo=$prefix/share/metainfo/org.example.Taliwor.metainfo.xml

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done

failed=0
# desktop-file-validate exits 0 on warnings and hints, so its report is read as well; a hint
# fails too (it is how the validator reports a second main category, which lists the program
# twice in a menu).
report=$(desktop-file-validate "$desktop" 2>&1)
status=$?
[ -n "$report" ] && echo "$report"
if [ $status -ne 0 ] || printf '%s\n' "$report" | grep -Eq '(error|warning|hint):'; then
    echo "desktop-file-validate: $desktop has errors or warnings"
    failed=1
fi
if ! appstreamcli validate --no-net --explain "$metainfo"; then
    echo "appstreamcli validate: $metainfo does not pass"
    failed=1
fi
# The installed tree as a whole: the metainfo file with the desktop entry it launches.
if ! appstreamcli validate-tree --no-net "$prefix"; then
    echo "appstreamcli validate-tree: $prefix does not pass"
    failed=1
fi
exit $failed
