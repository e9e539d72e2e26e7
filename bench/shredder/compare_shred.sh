#!/bin/sh
# Times TFileShredder against GNU shred on the same file in the same run:
# one pass (slLowest) against "shred -n 1", three passes (slLower) against
# "shred -n 3". Our run includes truncation, the 62 renames and the deletion;
# shred's does not (no -u), which only favours shred.
#
# usage: compare_shred.sh <build folder> [size in MiB, default 512] [rounds, default 2]
# The test file lives in $TMPDIR (default /tmp) and is removed afterwards.
set -eu

build=${1:?build folder}
size_mib=${2:-512}
rounds=${3:-2}
tool="$build/bench/shredder/shredder_delete_file"
dir=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-shred-bench.XXXXXX")
file="$dir/victim.bin"
trap 'rm -rf "$dir"' EXIT INT TERM

make_file() {
    head -c "$((size_mib * 1048576))" /dev/urandom > "$file"
    sync
}

# seconds elapsed by a command, with sub-second resolution
time_cmd() {
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

echo "file size: $size_mib MiB, file system: $(stat -f -c %T "$dir")"
for round in $(seq "$rounds"); do
    for passes in 1 3; do
        level=0
        [ "$passes" = 3 ] && level=1
        make_file
        shred_s=$(time_cmd shred -n "$passes" "$file")
        ours_s=$("$tool" "$level" "$file")
        ratio=$(echo "scale=2; $shred_s / $ours_s" | bc)
        echo "round $round, $passes pass(es): shred ${shred_s}s, dorvane ${ours_s}s, speed ratio dorvane/shred $ratio"
    done
done
