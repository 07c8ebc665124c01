#!/usr/bin/env bash
# Builds the Debian package, or the Windows zip and installer, twice from the committed tree: in
# two clones at different paths, at different times, under a different time zone, umask and
# locale. The packages must be the same byte for byte; where they are not, diffoscope's summary
# says what differs. The second build's packages and their SHA256SUMS are left in
# build/reproducible-deb (or -windows), with the first build's where they differ.
#
#   bash scripts/reproducible.sh deb|windows [FIRST_BUILD]
#
# FIRST_BUILD, a build folder of the committed tree (CI's build/release or build/windows), is
# packaged as the first build instead of building a first clone.
#
# Needs what scripts/setup.sh test (deb) or windows (windows) installs, and diffoscope for the
# report.
set -euo pipefail
kind=${1:-}
case "$kind" in
deb | windows) ;;
*)
    echo "usage: bash scripts/reproducible.sh deb|windows [FIRST_BUILD]" >&2
    exit 2
    ;;
esac
repo=$(cd "$(dirname "$0")/.." && pwd)
first_build=${2:+$(cd "$2" && pwd)}
out=$repo/build/reproducible-$kind
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
jobs=${TRELVIX_JOBS:-$(nproc)}

# build CLONE: the packages of one clone, into CLONE/packages.
build() {
    local src=$1
    git -c advice.detachedHead=false clone -q --no-hardlinks "$repo" "$src"
    if [ "$kind" = deb ]; then
        cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DTRELVIX_BENCHMARKS=OFF >/dev/null
        cmake --build "$src/build" -j "$jobs" --target trelvix trelvix-gen compressed_docs >/dev/null
    else
        local qt
        qt=$(bash "$src/platform/windows/build-qt.sh")
        cmake -S "$src" -B "$src/build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
            -DQT_CHAINLOAD_TOOLCHAIN_FILE="$src/platform/windows/toolchain.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_BINDIR=. -DTRELVIX_BENCHMARKS=OFF >/dev/null
        cmake --build "$src/build" -j "$jobs" --target trelvix trelvix-gen >/dev/null
    fi
    bash "$src/scripts/package.sh" "$src/build" "$src/packages" >/dev/null
}

start=$SECONDS
if [ -n "$first_build" ]; then
    bash "$repo/scripts/package.sh" "$first_build" "$work/first/packages" >/dev/null
else
    (umask 022 && TZ=UTC LC_ALL=C.UTF-8 build "$work/first")
fi
(umask 002 && TZ=Asia/Vladivostok LC_ALL=C LANGUAGE=ru build "$work/second/at/a/deeper/path")
second=$work/second/at/a/deeper/path
echo "built and packaged in $((SECONDS - start)) s"

mkdir -p "$out"
rm -rf "${out:?}"/*
status=0
for package in "$work"/first/packages/*; do
    [ "$(basename "$package")" != SHA256SUMS ] || continue
    name=$(basename "$package")
    other=$second/packages/$name
    if cmp -s "$package" "$other"; then
        echo "same: $name $(sha256sum <"$package" | cut -d' ' -f1)"
    else
        status=1
        echo "DIFFERENT: $name (the first build's is kept in $out/first)"
        mkdir -p "$out/first"
        cp "$package" "$out/first/"
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$package" "$other" 2>&1 | head -n 300 || true
        fi
    fi
done
cp "$second"/packages/* "$out"/
exit $status
