#!/usr/bin/env bash
# trelvix-gen reading a large word list of its own: WORDS (default 10,000,000) different words of
# 5 to 13 lower-case letters, about 10 bytes a line (100 MB for ten million), made afresh in a
# temporary folder. Each word starts with its number in base 26, five letters, so that none is
# there twice and none starts another: the entropy's decodability is settled on the sorted words,
# as for the EFF's list. One phrase is made from it, without and with --entropy, and with
# --capitalize --entropy (which sorts the words as they are written); for each the wall time and
# the peak memory (GNU time, Debian's `time` package) beside the list's size, and the load
# average before and after.
#
#   bench/wordlist_load.sh [BUILD_DIR] [WORDS]     defaults: build/release 10000000
set -euo pipefail

build=${1:-build/release}
words=${2:-10000000}
gen=$build/cli/trelvix-gen
[ -x "$gen" ] || {
    echo "no $gen: build the release first" >&2
    exit 2
}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
list=$dir/words.txt

awk -v n="$words" 'BEGIN {
    srand(35)
    split("abcdefghijklmnopqrstuvwxyz", letter, "")
    for (i = 0; i < n; i++) {
        w = ""; v = i
        for (k = 0; k < 5; k++) { w = letter[v % 26 + 1] w; v = int(v / 26) }
        extra = int(rand() * 9)
        for (k = 0; k < extra; k++) w = w letter[int(rand() * 26) + 1]
        print w
    }
}' >"$list"
bytes=$(stat -c %s "$list")
printf 'list: %d words, %d bytes (%.0f MB)\n' "$words" "$bytes" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
run() { # run LABEL OPTIONS...: seconds, peak memory and its ratio to the list's size
    local label=$1
    shift
    local out
    out=$(/usr/bin/time -f '%e %M' "$gen" -W 6 --wordlist "$list" "$@" 2>&1 >/dev/null | tail -1)
    read -r seconds kb <<<"$out"
    printf '%-28s %6.2f s, peak %5d MB (%.2f x the list)\n' "$label" "$seconds" $((kb / 1024)) \
        "$(awk -v k="$kb" -v b="$bytes" 'BEGIN { print k * 1024 / b }')"
}
run "one phrase" 
run "with --entropy" --entropy
run "--capitalize --entropy" --capitalize --entropy
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
