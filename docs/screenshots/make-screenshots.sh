#!/usr/bin/env bash
# Makes the README's screenshots docs/main-window.png and docs/duplicates.png:
# a demo home folder made for the purpose, the Dorvane window started on it
# under Xvfb (xvfb-run) and driven through its controls by
# dorvane-screenshot-driver. Nothing of the real home folder is shown or
# touched. Where user namespaces are allowed, the demo home is mounted as
# /home/anna in a private mount namespace, so the paths in the pictures read
# as a user's; elsewhere it stays in a temporary folder.
# Run after a first build (./build.sh build):
#   docs/screenshots/make-screenshots.sh [BUILD_FOLDER]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

# A file of size bytes whose content depends only on seed, so files made
# with the same seed are duplicates and the pictures stay the same run to run.
make_file() { # home path size seed
    mkdir -p "$(dirname "$1/$2")"
    python3 -c 'import random,sys; r=random.Random(int(sys.argv[2])); sys.stdout.buffer.write(r.randbytes(int(sys.argv[1])))' \
        "$3" "$4" >"$1/$2"
    touch -d "2026-0$(( ($4 % 9) + 1 ))-1$(( $4 % 10 )) 1$(( $4 % 10 )):2$(( $4 % 10 ))" "$1/$2"
}

populate() { # home
    make_file "$1" "Bilder/Urlaub 2026/Strand.jpg" 48213 1
    make_file "$1" "Bilder/Urlaub 2026/Hafen.jpg" 61877 2
    make_file "$1" "Bilder/Urlaub 2026/Leuchtturm.jpg" 39554 3
    make_file "$1" "Bilder/Familie/Geburtstag.jpg" 52310 4
    make_file "$1" "Bilder/Familie/Garten.png" 28761 5
    make_file "$1" "Dokumente/Bericht 2026.pdf" 20480 6
    make_file "$1" "Dokumente/Rechnungen/Rechnung-0412.pdf" 8704 7
    make_file "$1" "Dokumente/Rechnungen/Rechnung-0413.pdf" 8832 8
    make_file "$1" "Dokumente/Lebenslauf.odt" 15872 9
    make_file "$1" "Downloads/Strand.jpg" 48213 1
    make_file "$1" "Downloads/Rechnung-0412 (1).pdf" 8704 7
    make_file "$1" "Downloads/Bericht 2026 Kopie.pdf" 20480 6
    make_file "$1" "Downloads/setup-notizen.txt" 2048 10
    make_file "$1" "Musik/Sommerabend.ogg" 73400 11
    make_file "$1" "Videos/Hafenrundfahrt.webm" 90112 12
    mkdir -p "$1/Schreibtisch" "$1/Vorlagen"
}

shoot() { # build home runtime
    # A fresh X server with German settings; the window needs no window manager.
    mkdir -m 0700 -p "$3"
    env -i PATH="$PATH" HOME="$2" LANG=C.UTF-8 LANGUAGE=de \
        XDG_CONFIG_HOME="$2/.config" XDG_DATA_HOME="$2/.local/share" XDG_CACHE_HOME="$2/.cache" \
        XDG_RUNTIME_DIR="$3" \
        xvfb-run -a -s "-screen 0 1024x768x24" "$1/docs/screenshots/dorvane-screenshot-driver" "$2" "$repo/docs"
}

if [ "${1:-}" = --inside-namespace ]; then
    # Private mounts: an empty /home holding only the demo user.
    mount -t tmpfs -o mode=0755 demo-home /home
    mkdir /home/anna
    populate /home/anna
    shoot "$2" /home/anna "$3/runtime"
    exit
fi

build=$(cd "${1:-$repo/build}" && pwd)
cmake --build "$build" --target dorvane-screenshot-driver >/dev/null
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
if unshare --user --map-root-user --mount true 2>/dev/null; then
    unshare --user --map-root-user --mount bash "$0" --inside-namespace "$build" "$demo"
else
    echo "note: no user namespaces here; the demo home stays in $demo"
    populate "$demo/home"
    shoot "$build" "$demo/home" "$demo/runtime"
fi
