#!/usr/bin/env bash
# Sets up a Debian 12 machine for Dorvane, builds it, and then
#   ./build.sh run [file]   starts the program
#   ./build.sh test         runs every test (and the engine tests once more
#                           under AddressSanitizer and UndefinedBehaviorSanitizer)
#   ./build.sh build        only builds
#   ./build.sh deb          builds the Debian package build/package/dorvane_*.deb
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libargon2-dev qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
          libgl-dev libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libdeflate-dev libbz2-dev libssl-dev
          shared-mime-info desktop-file-utils xvfb xauth
          dpkg-dev file appstream groff-base python3)

install_missing_packages() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local dir=$1; shift
    [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

command=${1:-build}
install_missing_packages
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

case "$command" in
run)
    shift
    exec ./build/app/main/dorvane "$@"
    ;;
test)
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    # The engines once more under the sanitizers (no window needed).
    configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDORVANE_GUI=OFF \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1"
    ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" -L engine
    ;;
deb)
    (cd build && cpack -G DEB)
    ls build/package/dorvane_*.deb
    ;;
build) ;;
*)
    echo "usage: $0 [run [file] | test | build | deb]" >&2
    exit 2
    ;;
esac
