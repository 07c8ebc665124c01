#!/usr/bin/env bash
# Runs test functions of a suite under Wine with the system's ANSI code page set to CODE_PAGE, as
# on a Windows installed for that part of the world. Wine takes its code page from the POSIX
# locale, which is made here from the system's locale sources (the locales package) rather than
# asked of the machine. Skipped (77) where those sources are missing.
#
#   bash code-page.sh CODE_PAGE SUITE_EXE FUNCTION...
set -euo pipefail
code_page=$1
suite=$2
shift 2
case $code_page in
1251) locale=ru_RU ;;
1252) locale=en_US ;;
*) echo "no locale known for code page $code_page" >&2; exit 2 ;;
esac
command -v localedef >/dev/null && [ -f "/usr/share/i18n/locales/$locale" ] ||
    { echo "SKIP: no locale sources for $locale (scripts/setup.sh windows installs them)"; exit 77; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
localedef -i "$locale" -f UTF-8 "$folder/$locale.UTF-8" 2>/dev/null ||
    [ -d "$folder/$locale.UTF-8" ]
log=$(basename "$suite" .exe)-$code_page.log
status=0
LOCPATH=$folder LC_ALL=$locale.UTF-8 TRELVIX_CODE_PAGE=$code_page \
    wine "$suite" -o "$log,txt" "$@" || status=$?
cat "$log" 2>/dev/null || true
exit $status
