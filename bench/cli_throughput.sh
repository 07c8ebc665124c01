#!/usr/bin/env bash
# trelvix-gen writing COUNT default passwords to a file, with one thread (-j 1) and with one per
# core, beside `head -c COUNT*12 /dev/urandom` writing as many bytes of the kernel's randomness
# to a file (12 bytes a password: the raw cost of the randomness and the write). The three run
# alternately ROUNDS times, so that the machine's drift falls on all alike. Prints every round,
# the medians and the median of the rounds' ratios (head's time over trelvix-gen's: above 1
# means the program is faster), the load average before and after, then the peak memory of one
# run on every core without and one with duplicate removal (GNU time, Debian's `time` package).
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

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
one_times=()
all_times=()
head_times=()
one_ratios=()
all_ratios=()
for ((i = 1; i <= rounds; i++)); do
    o=$(seconds "$gen" -j 1 -n "$count" -o "$dir/passwords.txt")
    rm -f "$dir/passwords.txt"
    h=$(seconds sh -c "head -c $bytes /dev/urandom > '$dir/random.bin'")
    rm -f "$dir/random.bin"
    a=$(seconds "$gen" -n "$count" -o "$dir/passwords.txt")
    rm -f "$dir/passwords.txt"
    printf 'round %d: trelvix-gen -j 1 %.3f s, on every core %.3f s, head %.3f s; ratios %.2f and %.2f\n' \
        "$i" "$o" "$a" "$h" "$(calc "$h / $o")" "$(calc "$h / $a")"
    one_times+=("$o")
    all_times+=("$a")
    head_times+=("$h")
    one_ratios+=("$(calc "$h / $o")")
    all_ratios+=("$(calc "$h / $a")")
done
o=$(printf '%s\n' "${one_times[@]}" | median)
a=$(printf '%s\n' "${all_times[@]}" | median)
h=$(printf '%s\n' "${head_times[@]}" | median)
printf 'median: trelvix-gen -j 1 %.3f s (%.1f M passwords/s), every core %.3f s (%.1f M passwords/s), head %.3f s (%.0f MB/s)\n' \
    "$o" "$(calc "$count / $o / 1000000")" "$a" "$(calc "$count / $a / 1000000")" \
    "$h" "$(calc "$bytes / $h / 1000000")"
printf 'median ratio: %.2f with one thread, %.2f on every core\n' \
    "$(printf '%s\n' "${one_ratios[@]}" | median)" "$(printf '%s\n' "${all_ratios[@]}" | median)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
printf 'peak memory: %d MB without duplicate removal, %d MB with it\n' \
    $(($(peak "$gen" -n "$count" -o "$dir/passwords.txt") / 1024)) \
    $(($(peak "$gen" -n "$count" -u -o "$dir/passwords.txt") / 1024))
