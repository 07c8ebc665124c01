#!/usr/bin/env bash
# Checks an installation of the program as a desktop and a package manager will read it.
#   check-installed.sh install PREFIX APP_ID BUILD_DIR    a fresh installation to check
#   check-installed.sh layout|desktop_entry|metainfo|manual|window PREFIX APP_ID
#   check-installed.sh package BUILD_DIR APP_ID
#   check-installed.sh icons SOURCE_DIR APP_ID            the PNGs are renderings of the SVG
set -euo pipefail

check=$1
dir=$2
id=$3
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

need() {
    command -v "$1" >/dev/null || {
        echo "FAIL: $1 is missing (Debian package $2; scripts/setup.sh test installs it)" >&2
        exit 1
    }
}

entry=$dir/share/applications/$id.desktop
metainfo=$dir/share/metainfo/$id.metainfo.xml

# The value of KEY in the desktop entry's main group.
entry_value() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$entry"
}

# Width and height of a PNG, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

case $check in
install)
    # Into an empty prefix, so that no file of an earlier installation passes for a new one.
    rm -rf "$dir"
    env -u DESTDIR cmake --install "$4" --prefix "$dir"
    ;;
layout)
    [ -f "$entry" ] || fail "no desktop entry $entry"
    [ -f "$metainfo" ] || fail "no metainfo $metainfo"
    exec_name=$(entry_value Exec)
    [ -x "$dir/bin/${exec_name%% *}" ] || fail "the entry starts '$exec_name', not in $dir/bin"
    try_exec=$(entry_value TryExec)
    [ -x "$dir/bin/$try_exec" ] || fail "TryExec '$try_exec' is not in $dir/bin"
    icon=$(entry_value Icon)
    [ "$icon" = "$id" ] || fail "the entry's icon is '$icon', not the program's id $id"
    hicolor=$dir/share/icons/hicolor
    [ -f "$hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
    grep -q '<svg' "$hicolor/scalable/apps/$icon.svg" 2>/dev/null || fail "$icon.svg is no SVG"
    for size in 16 22 24 32 48 64 128 256; do
        png=$hicolor/${size}x${size}/apps/$icon.png
        if [ ! -f "$png" ]; then
            fail "no $png"
        elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
            fail "$png is $(png_size "$png") pixels"
        fi
    done
    grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
    grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $(basename "$entry")"
    for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
        [ -x "$dir/bin/$binary" ] || fail "the metainfo provides $binary, not in $dir/bin"
    done
    grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
        fail "the metainfo gives another licence"
    cmp -s "$dir/share/doc/trelvix/LICENSE" /usr/share/common-licenses/GPL-3 ||
        fail "share/doc/trelvix/LICENSE is not the GPL 3 text"
    [ -f "$dir/share/man/man1/trelvix.1" ] || fail "no manual page trelvix.1"
    ;;
desktop_entry)
    need desktop-file-validate desktop-file-utils
    # Hints are suggestions (Security could go with System); warnings and errors are faults.
    out=$(desktop-file-validate --no-hints "$entry" 2>&1) || fail "desktop-file-validate failed"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
    ;;
metainfo)
    need appstreamcli appstream
    out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
        fail "appstreamcli validate failed"
    echo "$out"
    # Infos and pedantic notes are allowed (appstream takes a capital Cyrillic letter for a small
    # one); a warning or an error is not.
    ! grep -E '^[EW]: ' <<<"$out" || fail "appstreamcli reports the lines above"
    ;;
manual)
    need man man-db
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$dir/share/man/man1/trelvix.1" 2>&1 >/dev/null) || fail "man could not format the page"
    [ -z "$out" ] || fail "man: $out"
    ;;
window)
    need Xvfb xvfb
    need xdotool xdotool
    need xprop x11-utils
    class=$(entry_value StartupWMClass)
    tmp=$(mktemp -d)
    exec 3>"$tmp/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>"$tmp/xvfb.log" &
    xvfb=$!
    program=
    cleanup() {
        [ -z "$program" ] || kill "$program" 2>/dev/null || true
        kill "$xvfb" 2>/dev/null || true
        rm -rf "$tmp"
    }
    trap cleanup EXIT
    for _ in $(seq 100); do
        [ -s "$tmp/display" ] && break
        sleep 0.1
    done
    export DISPLAY=:$(head -1 "$tmp/display")
    # The installed program, from the prefix: its own window icon and class, no build folder.
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$dir/bin/trelvix" 2>"$tmp/program.log" &
    program=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$program" 2>/dev/null | head -1) ||
        true
    if [ -z "$window" ]; then
        cat "$tmp/program.log" >&2
        fail "the installed program showed no window"
    else
        wm_class=$(xprop -id "$window" WM_CLASS)
        [[ $wm_class == *", \"$class\"" ]] ||
            fail "the window's class ($wm_class) is not the entry's StartupWMClass $class"
        icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
        for size in 16 32 48; do
            [[ $icons == *"Icon ($size x $size)"* ]] ||
                fail "the window offers no ${size}-pixel icon (it has: ${icons:-none})"
        done
    fi
    ;;
icons)
    need rsvg-convert librsvg2-bin
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    bash "$dir/scripts/render-icons.sh" "$tmp"
    for png in "$tmp"/*.png; do
        cmp -s "$png" "$dir/data/icons/$(basename "$png")" ||
            fail "data/icons/$(basename "$png") is not the SVG's rendering: run scripts/render-icons.sh"
    done
    ;;
package)
    need cpack cmake
    need dpkg-deb dpkg
    need dpkg-shlibdeps dpkg-dev
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    (cd "$tmp" && cpack -G DEB -B "$tmp/out" --config "$dir/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1) || {
        cat "$tmp/cpack.log" >&2
        fail "cpack could not build the package"
        exit 1
    }
    deb=$(ls "$tmp"/out/*.deb)
    # Everything installed, as the package installs it under /usr, and nothing else.
    DESTDIR=$tmp/root cmake --install "$dir" --prefix /usr >/dev/null
    (cd "$tmp/root" && find . ! -type d | sed 's:^\./:/:' | sort) >"$tmp/installed"
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$tmp/packaged"
    diff -u "$tmp/installed" "$tmp/packaged" >&2 || fail "the package differs from the installation"
    grep -q "^/usr/share/applications/$id.desktop$" "$tmp/packaged" || fail "no desktop entry packaged"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-wine qt6-translations-l10n \
        qt6-qpa-plugins; do
        [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package"
    done
    ;;
*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
exit $failed
