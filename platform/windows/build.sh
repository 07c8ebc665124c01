#!/usr/bin/env bash
# The Windows program, from this Debian machine: builds Qt for Windows once (build-qt.sh, cached
# outside the checkout), cross-builds trelvix.exe, trelvix-gen.exe and the test suites into
# build/windows, runs the suites under Wine on a virtual X server, makes the portable zip and the
# installer in build/windows/packages, tries the installer (test-installer.sh), and checks that a
# second build in another clone gives the same zip and installer (scripts/reproducible.sh).
# scripts/setup.sh windows installs what it needs first.
#
#   bash platform/windows/build.sh [--no-package]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
build=build/windows
jobs=${TRELVIX_JOBS:-$(nproc)}
package=1
[ "${1:-}" = --no-package ] && package=0

qt=$(bash "$here/build-qt.sh" | tail -n1)
echo "Qt for Windows: $qt"

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_BINDIR=. \
    -DTRELVIX_BENCHMARKS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
cmake --build "$build" -j "$jobs"

# Wine in a prefix of the build's own, made once; the programs find the Qt and compiler libraries
# through WINEPATH, as they would beside them in the package.
export WINEPREFIX=$PWD/$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no offer to install Mono or Gecko
winpath() { echo "Z:${1//\//\\}"; }
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="$(winpath "$qt/bin");$(winpath "$gcc_dir");$(winpath "$(realpath "$pthread_dir")")"
export QT_PLUGIN_PATH=$(winpath "$qt/plugins")

run_in_x() { # a virtual X server for the clipboard and the windows, with its own wineserver
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c \
        'wineboot -i >/dev/null 2>&1; "$@"; status=$?; wineserver -k 2>/dev/null; exit $status' \
        run "$@"
}

# A small volume for tst_windows to fill, where the harness may mount one (as root, as in CI).
volume=$PWD/$build/smallvolume
mkdir -p "$volume"
mountpoint -q "$volume" || { [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=512k tmpfs "$volume"; } || true
if mountpoint -q "$volume"; then
    export TRELVIX_SMALL_VOLUME=$volume
    trap 'umount "$volume"' EXIT
fi

# One suite at a time: Windows has one clipboard for every program, and several suites use it.
status=0
run_in_x bash -c "cd '$build' && ctest --output-on-failure" || status=1
if [ "$status" != 0 ] && [ -f "$build/Testing/Temporary/LastTestsFailed.log" ]; then
    # Each failed suite's own report (see tests/CMakeLists.txt).
    while IFS=: read -r _ suite; do
        log=$build/tests/$suite.log
        [ -f "$log" ] && grep -E -A4 '^(FAIL!|XPASS|QFATAL)|^Totals' "$log" | sed "s/^/$suite: /"
    done <"$build/Testing/Temporary/LastTestsFailed.log"
fi

if [ "$package" = 1 ] && [ "$status" = 0 ]; then
    bash scripts/package.sh "$build" "$build/packages"
    ls -l "$build"/packages/trelvix-*-win64.zip "$build"/packages/trelvix-*-win64.exe
    run_in_x bash "$here/test-installer.sh" "$(ls "$build"/packages/trelvix-*-win64.exe)" || status=1
    # The zip and the installer, against ones built again in another clone, time zone and umask.
    bash scripts/reproducible.sh windows "$build" || status=1
fi
exit $status
