#!/usr/bin/env bash
# trelvix-gen writing COUNT default passwords to a file, beside `head -c COUNT*12 /dev/urandom`
# writing as many bytes of the kernel's randomness to a file (12 bytes a password: the raw cost
# of the randomness and the write). Both run alternately ROUNDS times, so that the machine's
# drift falls on both alike. Prints every round, the medians and the median of the rounds'
# ratios (head's time over trelvix-gen's: above 1 means the program is faster), then the peak
# memory of one run without and one with duplicate removal (GNU time, Debian's `time` package).
#
#   bench/cli_throughput.sh [BUILD_DIR] [COUNT] [ROUNDS]     defaults: build/release 10000000 5
set -euo pipefail

build=${1:-build/release}
count=${2:-10000000}
rounds=${3:-5}
gen=$build/cli/trelvix-gen
[ -x "$gen" ] || {
    echo "no $gen: build the release first" >&2
    exit 2
}
bytes=$((count * 12))
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

seconds() { # seconds COMMAND...: wall time of the command
    local start=$EPOCHREALTIME
    "$@"
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { print $1 }"; }

gen_times=()
head_times=()
ratios=()
for ((i = 1; i <= rounds; i++)); do
    g=$(seconds "$gen" -n "$count" -o "$dir/passwords.txt")
    h=$(seconds sh -c "head -c $bytes /dev/urandom > '$dir/random.bin'")
    rm -f "$dir/passwords.txt" "$dir/random.bin"
    r=$(calc "$h / $g")
    printf 'round %d: trelvix-gen %.3f s, head %.3f s, ratio %.2f\n' "$i" "$g" "$h" "$r"
    gen_times+=("$g")
    head_times+=("$h")
    ratios+=("$r")
done
g=$(printf '%s\n' "${gen_times[@]}" | median)
h=$(printf '%s\n' "${head_times[@]}" | median)
r=$(printf '%s\n' "${ratios[@]}" | median)
printf 'median: trelvix-gen %.3f s (%.1f M passwords/s), head %.3f s (%.0f MB/s); ratio %.2f\n' \
    "$g" "$(calc "$count / $g / 1000000")" "$h" "$(calc "$bytes / $h / 1000000")" "$r"

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
printf 'peak memory: %d MB without duplicate removal, %d MB with it\n' \
    $(($(peak "$gen" -n "$count" -o "$dir/passwords.txt") / 1024)) \
    $(($(peak "$gen" -n "$count" -u -o "$dir/passwords.txt") / 1024))
