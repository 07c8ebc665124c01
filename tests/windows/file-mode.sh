#!/usr/bin/env bash
# trelvix-gen.exe under Wine saves a list three times in an ordinary folder (mode 775, as one made by
# cmd's mkdir is), and the second save lets in nobody the first kept out. Wine keeps a file's
# rights as its mode, whose group bits no list of rights shows: the mode is read here, from
# outside Wine.
#
#   bash file-mode.sh TRELVIX_GEN_EXE
set -uo pipefail
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
chmod 775 "$folder"
target="Z:${folder//\//\\}\\list.txt"
failed=0
modes=()
for save in first second third; do
    if ! wine "$program" -n 3 -o "$target" >/dev/null 2>"$folder/err"; then
        echo "the $save save failed: $(cat "$folder/err")" >&2
        exit 1
    fi
    modes+=("$(stat -c %a "$folder/list.txt")")
done
echo "modes: ${modes[*]}"
# Nobody outside the owner's group may read any of them (Wine gives a file made its owner's only
# the group bits of the mode it would have had), and no later save lets in anyone the first kept
# out.
for mode in "${modes[@]}"; do
    [ $((8#$mode & 8#007)) = 0 ] || { echo "mode $mode lets others in" >&2; failed=1; }
    [ $((8#$mode & ~8#${modes[0]})) = 0 ] || { echo "mode $mode is wider than ${modes[0]}" >&2; failed=1; }
done
exit $failed
