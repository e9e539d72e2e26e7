#!/usr/bin/env bash
# The speed goals of dorvane-cli on a large corpus, each side by side with the
# standard tool in one hyperfine run, and the peak memory of the container:
#
#   encrypt-1g     encrypt --method=zlib:speed (zlib 1 + AES) of a 1 GiB mixed
#                  file against pigz -1 -p 2 compressing alone (no encryption)
#   decrypt-1g     decrypt of that container against pigz -d of pigz's output
#   search-larger  search --larger=1048576 against find -type f -size +1048575c
#   search-newer   search --newer=2020-06-01 against find -newermt 2020-06-02
#                  (UTC both: the calendar day after against "after its start")
#   search-all     search against find -type f
#   memory         peak resident size of encrypt and decrypt (/usr/bin/time -v)
#
#   compare_large.sh [DORVANE_CLI] [RUNS]
#
# DORVANE_CLI defaults to build/cli/dorvane-cli of this checkout, RUNS to 3
# (10 for the searches). The corpus (make_corpus.py: the 1 GiB mixed file of
# 60 % text-like and 40 % random 1 MiB pieces, and a tree of 200,000 small
# files in 6,666 folders with modification times spread over 2015 to 2025)
# and every output live in a temporary folder under $TMPDIR (default /tmp,
# about 2.8 GiB at the peak), removed at the end; TMPDIR=/dev/shm keeps the
# disk out. The page cache is warm for both sides. Our outputs are written
# through a temporary file and synced before they replace anything; pigz's
# are not synced. Each timed run starts after `sync`. LARGE_CORPUS=DIR uses
# (and keeps) a corpus written before by make_corpus.py with these options.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:-$here/../../build/cli/dorvane-cli}")
runs=${2:-3}
search_runs=$(( runs > 10 ? runs : 10 ))
work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-large-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

for tool in hyperfine pigz find python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing: /usr/bin/time (Debian package time)" >&2; exit 1; }

corpus=${LARGE_CORPUS:-$work/corpus}
out=$work/out
keep=$work/keep
results=$work/results
mkdir -p "$out" "$keep" "$results"
if [ ! -f "$corpus/mixed.bin" ]; then
    echo "== writing the corpus" >&2
    python3 "$here/make_corpus.py" "$corpus" --only mixed,tree --mixed-mib 1024 --tree-files 200000 --spread-times
fi
printf '%s\n' Benchmark-Passwort-2026 >"$work/pw"
export XDG_CONFIG_HOME=$work/config TZ=UTC
pw="--password-file=$work/pw"
dv=$cli
uptime >"$results/load.txt"

bench() {
    local name=$1 runs=$2 shell=$3; shift 3
    echo "== $name" >&2
    local how=()
    [ "$shell" = none ] && how=(--shell=none)
    hyperfine --style basic "${how[@]}" --runs "$runs" --warmup 1 --export-json "$results/$name.json" \
        --prepare "sh -c 'rm -rf $out/*; sync'" "$@" >&2
}

cd "$corpus"
bench encrypt-1g "$runs" default \
    "$dv encrypt -q $pw --method=zlib:speed -o $out mixed.bin" \
    "pigz -1 -p 2 -c mixed.bin >$out/mixed.bin.gz"

"$dv" encrypt -q "$pw" --method=zlib:speed -o "$keep" mixed.bin
pigz -1 -p 2 -c mixed.bin >"$keep/mixed.bin.gz"
echo "encrypt-1g:dorvane $(stat -c %s "$keep/mixed.bin.dvc")" >"$results/sizes.txt"
echo "encrypt-1g:pigz $(stat -c %s "$keep/mixed.bin.gz")" >>"$results/sizes.txt"

bench decrypt-1g "$runs" default \
    "$dv decrypt -q $pw -o $out $keep/mixed.bin.dvc" \
    "pigz -d -c $keep/mixed.bin.gz >$out/mixed.bin"

bench search-larger "$search_runs" none \
    "$dv search -q --larger=1048576 $corpus/tree" \
    "find $corpus/tree -type f -size +1048575c"
bench search-newer "$search_runs" none \
    "$dv search -q --newer=2020-06-01 $corpus/tree" \
    "find $corpus/tree -type f -newermt 2020-06-02"
bench search-all "$search_runs" none \
    "$dv search -q $corpus/tree" \
    "find $corpus/tree -type f"

# Both searches print the same lines (in their own order).
"$dv" search -q --newer=2020-06-01 "$corpus/tree" | sort >"$work/ours.txt"
find "$corpus/tree" -type f -newermt 2020-06-02 | sort >"$work/find.txt"
cmp -s "$work/ours.txt" "$work/find.txt" || echo "warning: search-newer and find list different files" >&2

peak_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
{
    echo "encrypt $(peak_kib "$dv" encrypt -q "$pw" --method=zlib:speed -o "$out" mixed.bin)"
    echo "decrypt $(peak_kib "$dv" decrypt -q "$pw" -o "$out/dec" "$keep/mixed.bin.dvc")"
} >"$results/memory.txt"

python3 "$here/summarise.py" "$results"
echo
echo "Load before the run: $(cat "$results/load.txt")"
echo "Load after the run:  $(uptime)"
echo "Peak resident size (KiB):"; sed 's/^/  /' "$results/memory.txt"
