#!/usr/bin/env bash
# Makes the packages of a configured and built folder (build/release: the Debian package;
# build/windows: the portable zip and the installer) in OUTDIR, with their SHA256SUMS beside
# them. The same commit gives the same bytes on any machine (scripts/reproducible.sh checks it).
#
#   bash scripts/package.sh BUILD_DIR [OUTDIR]   (OUTDIR: BUILD_DIR/packages)
set -euo pipefail
build=$(cd "${1:?usage: bash scripts/package.sh BUILD_DIR [OUTDIR]}" && pwd)
out=${2:-$build/packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The archives' own members (a Debian package's control and data archives) are written with the
# rights the umask leaves, so it is set as dpkg-buildpackage sets it; a zip's file times are local
# times, and the installer's are taken as such, so the time zone is set too.
umask 022
export TZ=UTC
(cd "$build" && cpack -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
(cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
    xargs -d '\n' sha256sum -- >SHA256SUMS)
cat "$out/SHA256SUMS"
