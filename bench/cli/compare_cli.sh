#!/usr/bin/env bash
# Times dorvane-cli against the standard tools on the same generated corpus,
# side by side in one run (hyperfine), and prints a Markdown table of ratios.
#
#   compare_cli.sh [DORVANE_CLI] [RUNS]
#
# DORVANE_CLI defaults to build/cli/dorvane-cli of this checkout, RUNS to 3.
# The corpus (about 70 MiB, see make_corpus.py) and every output live in a
# temporary folder under $TMPDIR (default /tmp), removed at the end. The page
# cache is warm for every tool alike: this measures the tools, not the disk.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:-$here/../../build/cli/dorvane-cli}")
runs=${2:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

for tool in hyperfine gzip pigz openssl 7z shred split find fdupes jdupes python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

corpus=$work/corpus
out=$work/out
results=$work/results
mkdir -p "$out" "$results"
python3 "$here/make_corpus.py" "$corpus"
password=Benchmark-Passwort-2026
printf '%s\n' "$password" >"$work/pw"
# dorvane-cli reads the settings of the window; the run must not depend on them.
export XDG_CONFIG_HOME=$work/config

cd "$corpus"
# bench NAME COMMAND...   (the first command is dorvane-cli); $extra runs
# after the output folder was emptied, before every timed run. Commands of a
# few milliseconds vary by more than their differences from run to run, so
# they get at least $short_runs runs; the shred runs, which wait for the disk,
# at least $disk_runs.
# Commands without pipes or redirections run without a shell (shell=none):
# the shell's start-up, which hyperfine subtracts as an estimate, would be
# as large as what it wraps and only add noise. hyperfine drops the output.
extra=true
short_runs=$(( runs > 30 ? runs : 30 ))
disk_runs=$(( runs > 10 ? runs : 10 ))
bench_runs=$runs
shell=default
bench() {
    local name=$1; shift
    echo "== $name" >&2
    local prepare="rm -rf $out/*; mkdir -p $out/parts $out/gnu $out/dec; $extra; sync"
    local how=()
    if [ "$shell" = none ]; then
        how=(--shell=none)
        prepare="sh -c \"$prepare\""
    fi
    hyperfine --style basic "${how[@]}" --runs "$bench_runs" --warmup 1 --export-json "$results/$name.json" \
        --prepare "$prepare" "$@" >&2
    extra=true
}
size_of() { echo "$1 $(stat -c %s "$2")" >>"$results/sizes.txt"; }

dv="$cli"
pw="--password-file=$work/pw"

# The floor under every command: starting the program. dorvane-cli loads
# libcrypto, libz, libbz2 and libstdc++, a coreutils program libc alone.
bench_runs=$short_runs shell=none
bench startup "$dv --version" "split --version"
bench_runs=$runs shell=default

# Encryption with fast deflate: AES-128 in both ours and openssl's pipeline;
# 7z uses AES-256 and LZMA2 at level 1 (on all cores); pigz compresses alone
# (no encryption) on two threads.
bench encrypt-zlib \
    "$dv encrypt -q $pw --method=zlib:speed -o $out text.txt" \
    "gzip -1 -c text.txt | openssl enc -aes-128-cbc -pbkdf2 -pass file:$work/pw -out $out/text.gz.enc" \
    "7z a -bd -y -mx=1 -mhe=on -p$password $out/text.7z text.txt" \
    "pigz -1 -p 2 -c text.txt >$out/text.gz"
keep=$work/keep; mkdir -p "$keep"
"$dv" encrypt -q "$pw" --method=zlib:speed -o "$keep" text.txt
gzip -1 -c text.txt | openssl enc -aes-128-cbc -pbkdf2 -pass "file:$work/pw" -out "$keep/text.gz.enc"
pigz -1 -p 2 -c text.txt >"$keep/text.gz"
7z a -bd -y -mx=1 -mhe=on "-p$password" "$keep/text.7z" text.txt >/dev/null
size_of encrypt-zlib:dorvane "$keep/text.txt.dvc"
size_of encrypt-zlib:gzip-openssl "$keep/text.gz.enc"
size_of encrypt-zlib:7z "$keep/text.7z"
size_of encrypt-zlib:pigz "$keep/text.gz"

bench decrypt-zlib \
    "$dv decrypt -q $pw -o $out/dec $keep/text.txt.dvc" \
    "openssl enc -d -aes-128-cbc -pbkdf2 -pass file:$work/pw -in $keep/text.gz.enc | gzip -d >$out/text.txt" \
    "7z x -bd -y -p$password -o$out/dec $keep/text.7z" \
    "pigz -d -c $keep/text.gz >$out/text.txt"

# Mixed text and random blocks through the settings' default (zlib for speed).
bench encrypt-mixed \
    "$dv encrypt -q $pw -o $out mixed.bin" \
    "gzip -1 -c mixed.bin | openssl enc -aes-128-cbc -pbkdf2 -pass file:$work/pw -out $out/mixed.gz.enc" \
    "7z a -bd -y -mx=1 -mhe=on -p$password $out/mixed.7z mixed.bin" \
    "pigz -1 -p 2 -c mixed.bin >$out/mixed.gz"

# PPM: our variant G coder against 7-Zip's PPMd (H) with the same order and
# model memory, both single-threaded, both encrypted.
bench ppm-speed \
    "$dv encrypt -q $pw --method=ppm:speed -o $out text.txt" \
    "7z a -bd -y -m0=PPMd:o=2:mem=10m -mhe=on -p$password $out/text.7z text.txt"
bench ppm-balanced \
    "$dv encrypt -q $pw --method=ppm:balanced -o $out text.txt" \
    "7z a -bd -y -m0=PPMd:o=5:mem=25m -mhe=on -p$password $out/text.7z text.txt"
"$dv" encrypt -q "$pw" --overwrite --method=ppm:balanced -o "$keep" text.txt
7z a -bd -y -m0=PPMd:o=5:mem=25m -mhe=on "-p$password" "$keep/ppmd.7z" text.txt >/dev/null
size_of ppm-balanced:dorvane "$keep/text.txt.dvc"
size_of ppm-balanced:7z "$keep/ppmd.7z"

# Secure deletion of a 16 MiB file: one pass and three passes. Ours writes
# through (O_DIRECT|O_SYNC), truncates, renames 62 times and deletes; shred
# with -u syncs each pass, truncates, renames once per character of the name
# (syncing the folder each time) and deletes, so both do the whole job.
extra="cp random.bin $out/victim"
bench_runs=$disk_runs shell=none
bench shred-1 \
    "$dv shred -q --method=low $out/victim" \
    "shred -u -n 1 $out/victim"
extra="cp random.bin $out/victim"
bench shred-3 \
    "$dv shred -q --method=normal $out/victim" \
    "shred -u -n 3 $out/victim"

bench_runs=$short_runs
bench split \
    "$dv split -q --size=1M -o $out/parts random.bin" \
    "split -b 1M random.bin $out/gnu/x"
shell=default   # cat needs the shell's glob and redirection, so both run in one
mkdir -p "$keep/parts" "$keep/gnu"
"$dv" split -q --size=1M -o "$keep/parts" random.bin
split -b 1M random.bin "$keep/gnu/x"
bench join \
    "$dv join -q -o $out/dec $keep/parts/random.bin.01.dvp" \
    "cat $keep/gnu/x* >$out/dec/random.bin"

# The search prints absolute paths; find is given one so that both print the
# same lines (in their own order).
shell=none
bench search-ext \
    "$dv search -q -e txt tree" \
    "find $corpus/tree -type f -iname '*.txt'"
bench search-all \
    "$dv search -q tree" \
    "find $corpus/tree -type f"
bench_runs=$runs

bench dupes \
    "$dv dupes -q --min-size=0 tree" \
    "fdupes -r -n tree" \
    "jdupes -r -q tree"
bench dupes-crc32 \
    "$dv dupes -q --min-size=0 --digest=crc32 tree" \
    "fdupes -r -n tree" \
    "jdupes -r -q tree"

python3 "$here/summarise.py" "$results"
