#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once per machine, from Debian's own qt6-base source (the same
# version as the Linux build), and prints the prefix it is installed in. A later call with the
# same Qt version and options finds the prefix and returns at once.
#
#   bash platform/windows/build-qt.sh           build if needed, print the prefix
#   bash platform/windows/build-qt.sh --prefix  print the prefix only
#   bash platform/windows/build-qt.sh --fetch   only fetch the source (the one step that needs the
#                                               package manager), so that the build can run beside
#                                               another that installs packages
#
# The cache lives outside the checkout: $TRELVIX_CACHE, else $XDG_CACHE_HOME/trelvix, else
# ~/.cache/trelvix. Needs the packages windows.sh installs, and a deb-src entry (it adds one as
# root, or asks for sudo).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/toolchain.cmake
jobs=${TRELVIX_JOBS:-$(nproc)}

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev) # 6.4.2+dfsg-10, for instance
upstream=${qt_version%%+*}
upstream=${upstream%%-*}

# Only what the program uses: Core, Gui, Widgets and Test, and the Windows platform plugin.
# Debian's repacked source has no wintab headers, so no tablet events; 6.4's Windows platform
# plugin does not build without OpenGL, which MinGW provides (opengl32). Nor does it link without
# FreeType: it names the DirectWrite font database, which Qt 6.4 builds only with FreeType.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_png=OFF
    # Anyone who builds the same Qt gets the same DLLs: no link time in the PE headers, no
    # path of this machine's work folder in the code (@WORK@ is put in below, outside the key),
    # and no time in the MIME database Qt6Core.dll carries gzipped: CMake's archiving writes the
    # time of the build into the gzip header, where Qt's own Perl script writes none.
    -DQT_AVOID_CMAKE_ARCHIVING_API=ON
    -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp
    -DCMAKE_MODULE_LINKER_FLAGS=-Wl,--no-insert-timestamp
    -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp
    "-DCMAKE_C_FLAGS=-ffile-prefix-map=@WORK@=qt"
    "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=@WORK@=qt"
)
key=$( (echo "$qt_version" && cat "$toolchain" && printf '%s\n' "${options[@]}") | sha256sum | cut -c1-12)
cache=${TRELVIX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trelvix}
prefix=$cache/qt-$upstream-mingw64-$key

if [ "${1:-}" = --prefix ] || [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
work=$cache/work-$key
mkdir -p "$work"
cd "$work"

# The source of the Qt that is installed, not whatever is newest.
if ! ls -d qt6-base-*/ >/dev/null 2>&1; then
    if ! apt-get source --download-only --print-uris "qt6-base=$qt_version" 2>/dev/null | grep -q "'"; then
        list=/etc/apt/sources.list.d/trelvix-deb-src.sources
        echo "Adding a deb-src entry for Debian's archive: $list" >&2
        sed -n '/^Types: deb$/,/^$/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
            sed 's/^Types: deb$/Types: deb-src/' | "${sudo[@]}" tee "$list" >/dev/null
        if ! [ -s "$list" ]; then # an old one-line sources.list
            grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
                "${sudo[@]}" tee /etc/apt/sources.list.d/trelvix-deb-src.list >/dev/null
            "${sudo[@]}" rm -f "$list"
        fi
        "${sudo[@]}" apt-get update -qq
    fi
    apt-get source -qq "qt6-base=$qt_version" >/dev/null
fi
src=$(ls -d "$work"/qt6-base-*/ | head -n1)
[ "${1:-}" != --fetch ] || exit 0

start=$(date +%s)
cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    "${options[@]//@WORK@/$work}"
cmake --build "$work/build" -j "$jobs"
cmake --install "$work/build" >/dev/null
# Where the time went, by folder of Qt's source: each step's own seconds, summed over the jobs.
awk -F'\t' 'NR > 1 && $4 !~ /^\// && $4 !~ /_autogen\// { d = $4; sub(/\/CMakeFiles\/.*/, "", d); t[d] += ($2 - $1) / 1000 }
    END { for (d in t) printf "%7.0f s  %s\n", t[d], d }' "$work/build/.ninja_log" |
    sort -rn >"$prefix/build-times.txt"
echo "$(($(date +%s) - start)) s of build on $jobs jobs" >"$prefix/.complete"
rm -rf "$work"
echo "$prefix"
