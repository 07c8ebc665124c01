#!/usr/bin/env bash
# Checks an installation of the program as a desktop and a package manager will read it.
#   check-installed.sh install PREFIX APP_ID BUILD_DIR    a fresh installation to check
#   check-installed.sh layout|desktop_entry|metainfo|manual|window PREFIX APP_ID
#   check-installed.sh package BUILD_DIR APP_ID           builds the package into BUILD_DIR/data/package
#   check-installed.sh lintian BUILD_DIR APP_ID           Debian's checks of that package
#   check-installed.sh hardening - CXX PROGRAM...         the hardened build's protections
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

# For the checks that only a packager's machine has the tools for: CTest reports them skipped.
want() {
    command -v "$1" >/dev/null || {
        echo "SKIP: $1 is not installed (Debian package $2; scripts/setup.sh test installs it)"
        exit 77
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
    for page in man1/trelvix.1.gz man1/trelvix-gen.1.gz ru/man1/trelvix.1.gz ru/man1/trelvix-gen.1.gz; do
        gzip -t "$dir/share/man/$page" 2>/dev/null || fail "no compressed manual page $page"
    done
    for doc in copyright changelog.Debian.gz; do
        [ -s "$dir/share/doc/trelvix/$doc" ] || fail "no share/doc/trelvix/$doc"
    done
    ;;
desktop_entry)
    need desktop-file-validate desktop-file-utils
    # Hints are suggestions (Security could go with System); warnings and errors are faults.
    out=$(desktop-file-validate --no-hints "$entry" 2>&1) || fail "desktop-file-validate failed"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
    # English for every language without a translation, Russian for Russian desktops.
    for key in Name GenericName Comment Keywords; do
        value=$(entry_value "$key")
        [ -n "$value" ] || fail "the entry has no $key"
        LC_ALL=C grep -q '[^ -~]' <<<"$value" && fail "the entry's default $key is not English: $value"
        [ -n "$(entry_value "$key\\[ru\\]")" ] || fail "the entry has no $key[ru]"
    done
    LC_ALL=C.UTF-8 grep -qP '\p{Cyrillic}' <<<"$(entry_value 'Comment\[ru\]')" || fail "Comment[ru] is not Russian"
    [ "$(entry_value StartupNotify)" = true ] || fail "the entry does not ask for startup notification"
    [ "$(entry_value Categories)" = "Utility;Security;Qt;" ] ||
        fail "the entry's categories are $(entry_value Categories)"
    ;;
metainfo)
    need appstreamcli appstream
    out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
        fail "appstreamcli validate failed"
    echo "$out"
    # Not even a pedantic note: software centres show what the validator would flag.
    ! grep -E '^[EWIP]: ' <<<"$out" || fail "appstreamcli reports the lines above"
    # English first, Russian beside it; both windows shown, with captions in both languages.
    grep -q '<summary xml:lang="ru">' "$metainfo" || fail "no Russian summary"
    LC_ALL=C grep '<summary>' "$metainfo" | grep -q '[^ -~]' && fail "the default summary is not English"
    [ "$(grep -c '<screenshot[ >]' "$metainfo")" = 2 ] || fail "not one screenshot for each window"
    [ "$(grep -c '<caption xml:lang="ru">' "$metainfo")" = 2 ] || fail "a screenshot lacks a Russian caption"
    site=$(sed -n 's:.*<url type="homepage">\(.*\)/</url>.*:\1:p' "$metainfo")
    for url in bugtracker help vcs-browser; do
        grep -q "<url type=\"$url\">$site/" "$metainfo" || fail "no $url address on $site"
    done
    grep -q '<release version="[^"]*" date="[^"]*">' "$metainfo" || fail "a release without notes"
    ;;
manual)
    need man man-db
    # Every locale without a page of its own reads the English one, a plain C locale included, so
    # it must come out whole in ASCII; the Russian one in a UTF-8 locale.
    for page in man1/trelvix.1.gz man1/trelvix-gen.1.gz ru/man1/trelvix.1.gz ru/man1/trelvix-gen.1.gz; do
        case $page in
        ru/*) locale=C.UTF-8 ;;
        *) locale=C ;;
        esac
        out=$(LC_ALL=$locale LANG=$locale MANWIDTH=80 man --warnings -l "$dir/share/man/$page" \
            2>&1 >"$dir/page.txt") || fail "man could not format $page"
        [ -z "$out" ] || fail "man $page: $out"
        grep -q '^NAME$\|^ИМЯ$' "$dir/page.txt" || fail "$page has no NAME section"
    done
    rm -f "$dir/page.txt"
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
    bash "$(dirname "$0")/../scripts/package.sh" "$dir" "$tmp/out" >"$tmp/cpack.log" 2>&1 || {
        cat "$tmp/cpack.log" >&2
        fail "cpack could not build the package"
        exit 1
    }
    deb=$(ls "$tmp"/out/*.deb)
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/trelvix/changelog.Debian.gz |
        gzip -d >"$tmp/changelog"
    [ "$(dpkg-deb -f "$deb" Version)" = "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" ] ||
        fail "the package's version is not its changelog's"
    dpkg-deb -f "$deb" Version | grep -q -- '-[0-9]\+$' || fail "the version has no Debian revision"
    rm -rf "$dir/data/package"
    mkdir -p "$dir/data/package"
    cp "$deb" "$dir/data/package/"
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
lintian)
    want lintian lintian
    deb=$(ls "$dir"/data/package/*.deb)
    # Errors and warnings are faults, and so are infos and pedantic notes: the issues it names
    # are what a packager would be asked to mend.
    lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic "$deb" ||
        fail "lintian reports the lines above"
    ;;
hardening)
    want hardening-check devscripts
    compiler=$3
    shift 3
    # Control-flow protection marks a program only when every object in it is marked, the C
    # library's start files included; Debian 12's are not, so no program linked here can be.
    # Whether they are is asked of the tool chain, so the check comes back with a newer one.
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    echo 'int main() { return 0; }' >"$tmp/probe.cpp"
    "$compiler" -fcf-protection -O2 "$tmp/probe.cpp" -o "$tmp/probe"
    skip=()
    if ! readelf -n "$tmp/probe" | grep -q 'IBT'; then
        echo "This tool chain's start files carry no control-flow protection: not checked."
        skip=(--nocfprotection)
    fi
    # hardening-check passes fortification only where some call got a checked variant; a program
    # whose every call is provably safe at compile time gets a documented false alarm. Such a
    # program is accepted when the engine it links, built with the same flags, has checked calls.
    engine=$1
    shift
    for program in "$@"; do
        flags=("${skip[@]}")
        report=$(hardening-check "$program" || true)
        if [[ $report == *"Fortify Source functions: no, only unprotected"* ]]; then
            if grep -q ' U __[a-z_]*_chk$' <<<"$(nm "$engine" 2>/dev/null)"; then
                echo "$program: every call provably safe; the engine's calls are fortified."
            else
                fail "$program: no fortified call, and none in the engine it links"
            fi
            flags+=(--nofortify)
        fi
        hardening-check "${flags[@]}" "$program" || fail "a protection is missing (above)"
    done
    ;;
*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
exit $failed
