#!/usr/bin/env bash
# Tries the installer as a user would, silently, in the Wine prefix of the caller (build.sh runs
# it on its virtual X server): installs it into a folder of its own, checks the programs, the
# libraries, the Start-menu entry and the uninstaller are there and that the installed
# trelvix-gen.exe runs from the folder alone, then uninstalls it and checks nothing is left.
#
#   bash platform/windows/test-installer.sh INSTALLER
set -euo pipefail
installer=$(realpath "$1")
: "${WINEPREFIX:?the Wine prefix to install into}"
folder='C:\TrelvixTest'
unix=$WINEPREFIX/drive_c/TrelvixTest
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvix+'
failed=0
fail() {
    echo "installer: $*" >&2
    failed=1
}
# The Start-menu entries, for this user and for all users.
entries() {
    find "$WINEPREFIX/drive_c/users" "$WINEPREFIX/drive_c/ProgramData" -path '*Start Menu*' \
        -iname '*trelvix*' 2>/dev/null || true
}

rm -rf "$unix"
[ -z "$(entries)" ] || fail "a Start-menu entry is there before installing: $(entries)"
# NSIS: /S silent, /D the folder, last and unquoted (Wine would quote a name with a space in it,
# which NSIS does not read).
wine "$installer" /S "/D=$folder" || fail "the installer exited with $?"
wineserver -w
for file in trelvix.exe trelvix-gen.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    platforms/qwindows.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll qt.conf \
    translations/qtbase_ru.qm Uninstall.exe; do
    [ -s "$unix/$file" ] || fail "not installed: $file"
done
entries | grep -q 'Trelvix+.lnk$' || fail "no Start-menu entry Trelvix+.lnk: $(entries)"
wine reg query "$key" >/dev/null 2>&1 || fail "no uninstall entry $key"
# Apps and Features reads these as numbers.
for value in NoModify NoRepair EstimatedSize; do
    entry=$(wine reg query "$key" /v "$value" 2>/dev/null | tr -d '\r' | grep -w "$value" || true)
    read -r _ type number <<<"$entry"
    [ "$type" = REG_DWORD ] || fail "$value is not a REG_DWORD: ${entry:-missing}"
    [ "$value" != EstimatedSize ] || [ $((number)) -gt 1000 ] ||
        fail "EstimatedSize of $((number)) KB is not the installed folder's"
done

# The installed program with nothing but its folder: no Qt or compiler libraries from elsewhere.
out=$(env -u WINEPATH -u QT_PLUGIN_PATH wine "$unix/trelvix-gen.exe" -n 5 -l 12) ||
    fail "the installed trelvix-gen.exe exited with $?"
lines=$(printf '%s\n' "$out" | grep -c -E '^.{12}$' || true)
[ "$lines" = 5 ] || fail "the installed trelvix-gen.exe printed $lines passwords of 12, not 5: $out"

# The uninstaller copies itself away and returns at once; its copy removes the folder, so wait
# for every Wine process to end.
wine "$unix/Uninstall.exe" /S || fail "the uninstaller exited with $?"
wineserver -w
[ ! -e "$unix" ] || fail "left after uninstalling: $(find "$unix" | head -20)"
[ -z "$(entries)" ] || fail "Start-menu entries left: $(entries)"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry $key is left"
! wine reg query 'HKLM\Software\Trelvix+' >/dev/null 2>&1 || fail "HKLM\Software\Trelvix+ is left"

[ "$failed" = 0 ] && echo "installer: installed, ran and uninstalled cleanly"
exit $failed
