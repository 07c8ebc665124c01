#!/usr/bin/env bash
# trelvix-gen.exe under Wine against a file size limit: the limit is the POSIX system's, reached
# through Wine, and a write past it must fail as a full disk does ("Stream write error", exit
# status 1), with the old file kept and no temporary file left. The caller ignores SIGXFSZ, as
# a shell would be asked to: unless it is ignored, the signal ends any process, Wine's too.
#
#   bash file-size-limit.sh TRELVIX_GEN_EXE
set -uo pipefail
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf 'old list\r\n' >"$folder/list.txt"
(
    ulimit -f 1024 # 1 MB
    trap '' XFSZ
    exec wine "$program" -n 200000 -l 32 -o "Z:${folder//\//\\}\\list.txt"
) >"$folder/out" 2>"$folder/err"
status=$?
failed=0
[ "$status" = 1 ] || { echo "exit status $status, not 1" >&2; failed=1; }
grep -q 'Stream write error' "$folder/err" || { echo "no \"Stream write error\": $(cat "$folder/err")" >&2; failed=1; }
[ "$(cat "$folder/list.txt")" = $'old list\r' ] || { echo "the old file was not kept" >&2; failed=1; }
left=$(find "$folder" -name '.trelvix-*')
[ -z "$left" ] || { echo "left behind: $left" >&2; failed=1; }
exit $failed
