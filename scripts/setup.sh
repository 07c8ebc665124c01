#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   bash scripts/setup.sh run    install what is missing, build, start the program
#   bash scripts/setup.sh test   install what is missing, build, run every test (also under
#                                AddressSanitizer and UndefinedBehaviorSanitizer)
#   bash scripts/setup.sh windows  install what is missing, build Qt for Windows once, cross-build,
#                                test under Wine, make the zip and the installer (build/windows)
#   bash scripts/setup.sh windows-prepare  only install what the Windows build needs and fetch Qt's
#                                source, so that Qt can build beside the test command (CI does)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
run | test | windows | windows-prepare) ;;
*)
    echo "usage: bash scripts/setup.sh run|test|windows|windows-prepare" >&2
    exit 2
    ;;
esac

# What building and running the program needs; the tests add clang-format (the sources' style is
# checked), the benchmark library, a virtual X server, the tools that check the installed desktop
# files and the Debian package (lintian, and hardening-check from devscripts), and an AT-SPI bus
# with its Python client to read the windows as a screen reader does.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
    libgl-dev libssl-dev libacl1-dev libattr1-dev fonts-wine fonts-dejavu-core diceware)
# The Windows program: the MinGW-w64 cross compiler, the tools that unpack Debian's Qt source,
# Wine on a virtual X server to run the tests (with the locale sources that set its code page),
# Perl, which writes Qt's MIME database without a time in it, and the installer's and icon's
# makers.
if [ "$mode" = windows ] || [ "$mode" = windows-prepare ]; then
    packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev wine wine64 xvfb xauth nsis icoutils
        diffoscope-minimal locales perl)
fi
if [ "$mode" = test ]; then
    packages+=(clang-format libbenchmark-dev xvfb xauth x11-utils xdotool xclip desktop-file-utils appstream man-db
        dpkg-dev librsvg2-bin time lintian devscripts at-spi2-core dbus python3-gi gir1.2-atspi-2.0
        diffoscope-minimal)
fi

# shellcheck source=scripts/install-missing.sh
source scripts/install-missing.sh

build() { # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

install_missing "${packages[@]}"

if [ "$mode" = windows ]; then
    exec bash platform/windows/build.sh
fi
if [ "$mode" = windows-prepare ]; then
    exec bash platform/windows/build-qt.sh --fetch
fi

if [ "$mode" = run ]; then
    build build/release -DCMAKE_BUILD_TYPE=Release
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display to show the window on. To run it under a virtual X server:"
        command -v xvfb-run >/dev/null || echo "    sudo apt-get install xvfb xauth"
        echo "    xvfb-run -a build/release/app/trelvix"
        exit 1
    fi
    exec build/release/app/trelvix
fi

export QT_QPA_PLATFORM=offscreen
status=0
# The sources keep the house style (.clang-format): any drift fails the test command.
find app bench cli generator messages output platform tests ui -name '*.cpp' -o -name '*.h' |
    xargs clang-format --dry-run -Werror || status=1
build build/release -DCMAKE_BUILD_TYPE=Release -DTRELVIX_BENCHMARKS=ON
(cd build/release && ctest --output-on-failure -j "$(nproc)") || status=1
# The package the tests checked, against one built again in another clone, time zone and umask.
bash scripts/reproducible.sh deb build/release || status=1
build build/asan -DCMAKE_BUILD_TYPE=Debug -DTRELVIX_SANITIZE=ON -DTRELVIX_BENCHMARKS=OFF
(cd build/asan && ctest --output-on-failure -j "$(nproc)") || status=1
exit $status
