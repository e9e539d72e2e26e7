#!/usr/bin/env bash
# Builds the Debian package into a temporary folder and checks it: every file
# an installation needs is in it, its dependencies were found, and the
# validators of the desktop, AppStream, man and MIME formats accept what it
# ships. A validator that is not installed is skipped with a message.
#   package_test.sh BUILD/CPackConfig.cmake
set -euo pipefail
config=$1

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (./build.sh installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
deb=$(find "$work/out" -maxdepth 1 -name 'dorvane_*.deb' | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: no dorvane_*.deb written"; exit 1; }
echo "package: $(basename "$deb")"

# Every file an installation needs.
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/files"
expected=(
    /usr/bin/dorvane
    /usr/bin/dorvane-cli
    /usr/share/doc/dorvane/dorvane.pdf
    /usr/share/doc/dorvane/copyright
    /usr/share/man/man1/dorvane-cli.1.gz
    /usr/share/applications/dorvane.desktop
    /usr/share/mime/packages/dorvane.xml
    /usr/share/metainfo/org.dorvane.Dorvane.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/dorvane.svg
    /usr/share/icons/hicolor/scalable/mimetypes/application-x-dorvane-encrypted.svg
    /usr/share/icons/hicolor/scalable/mimetypes/application-x-dorvane-part.svg
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/dorvane.png")
    for type in encrypted part; do
        expected+=("/usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-dorvane-$type.png")
    done
done
for file in "${expected[@]}"; do
    grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
# Nothing outside /usr (no build folder, no home folder).
if grep -v -e '^/$' -e '^/usr/' -e '^/usr$' "$work/files"; then
    fail "the package holds files outside /usr (listed above)"
fi

# Dependencies: the libraries the binaries link, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libqt6widgets6 libqt6gui6 libssl3 libdeflate0 libbz2-1.0 libargon2-1; do
    [[ ",$depends," =~ [,\ ]$package[\ ,\(] ]] || fail "Depends does not name $package"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"

# The icon names the desktop entry and the MIME package use exist in the theme.
icon=$(sed -n 's/^Icon=//p' "$share/applications/dorvane.desktop")
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "desktop entry names icon '$icon', which is not shipped"
for name in $(sed -n 's/.*<icon name="\([^"]*\)".*/\1/p' "$share/mime/packages/dorvane.xml"); do
    [ -f "$share/icons/hicolor/48x48/mimetypes/$name.png" ] || fail "MIME package names icon '$name', which is not shipped"
done
# Each PNG has the size of its folder.
while read -r png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file "$png" | grep -q "${size%x*} x ${size#*x}," || fail "$png is not $size: $(file -b "$png")"
done < <(find "$share/icons" -name '*.png')

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$share/applications/dorvane.desktop" || fail "desktop-file-validate refuses the desktop entry"
else
    echo "skipped: desktop-file-validate is not installed (package desktop-file-utils)"
fi

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$share/metainfo/org.dorvane.Dorvane.metainfo.xml" ||
        fail "appstreamcli refuses the metainfo"
else
    echo "skipped: appstreamcli is not installed (package appstream)"
fi

if command -v update-mime-database >/dev/null; then
    mkdir -p "$work/mime/packages"
    cp "$share/mime/packages/dorvane.xml" "$work/mime/packages/"
    # It notes on standard error that the folder is not searched; a refused
    # package shows in its exit status and in the tables it writes.
    if update-mime-database "$work/mime" 2>"$work/mime.log"; then
        grep -q ':application/x-dorvane-encrypted:\*\.dvc$' "$work/mime/globs2" ||
            fail "the MIME package does not give *.dvc its type"
        grep -qx 'application/x-dorvane-part:application-x-dorvane-part' "$work/mime/icons" ||
            fail "the MIME package does not name the part icon"
    else
        fail "update-mime-database refuses the MIME package: $(cat "$work/mime.log")"
    fi
else
    echo "skipped: update-mime-database is not installed (package shared-mime-info)"
fi

if command -v groff >/dev/null; then
    gzip -dc "$share/man/man1/dorvane-cli.1.gz" >"$work/dorvane-cli.1"
    groff -man -ww -z "$work/dorvane-cli.1" 2>"$work/groff.log" || fail "groff cannot format the man page"
    [ ! -s "$work/groff.log" ] || fail "groff warns about the man page: $(cat "$work/groff.log")"
    for command in search rename attrib encrypt decrypt shred split join dupes; do
        grep -q "^\.SS $command\$" "$work/dorvane-cli.1" || fail "the man page has no section for $command"
    done
    grep -q 'copies\\-to' "$work/dorvane-cli.1" || fail "the man page lacks the options of encrypt"
else
    echo "skipped: the man page check (groff is not installed, package groff-base)"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package checks passed"
