#!/bin/sh
# Times the whole encrypt command with the sealed format against gpg and
# 7-Zip on the same random file, side by side with hyperfine:
#   dorvane-cli encrypt --format sealed --method 0   (Argon2id 64 MiB/3 passes, AES-256-GCM)
#   gpg --symmetric --cipher-algo AES256 --compress-algo none
#   7zz a -mhe=on -mx0                                (AES-256, no compression)
# Each run writes a new output next to the others; the outputs are removed
# before every run. Needs hyperfine, gnupg and 7zip (Debian packages).
#
# usage: compare_tools.sh <build folder> [size in MiB, default 1024] [runs, default 3] [folder, default $TMPDIR or /tmp]
set -eu

build=${1:?build folder}
size_mib=${2:-1024}
runs=${3:-3}
base=${4:-${TMPDIR:-/tmp}}
cli=$(cd "$build" && pwd)/cli/dorvane-cli
for tool in hyperfine gpg 7zz "$cli"; do
    command -v "$tool" > /dev/null || { echo "missing: $tool" >&2; exit 1; }
done

dir=$(mktemp -d "$base/dorvane-sealed-compare.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
cd "$dir"
mkdir out gnupg config
chmod 700 gnupg
head -c "$((size_mib * 1048576))" /dev/urandom > random.bin
printf 'bench-passwort\n' > pw
export HOME="$dir" XDG_CONFIG_HOME="$dir/config" GNUPGHOME="$dir/gnupg"

echo "file: $size_mib MiB of random bytes on $(stat -f -c %T .); load: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine --runs "$runs" --warmup 1 --export-markdown "$dir/result.md" \
    --prepare 'rm -f out/random.bin.dvc out/random.bin.gpg out/random.bin.7z' \
    -n dorvane-sealed "$cli encrypt -q --format sealed --method 0 --password-file=pw --copies-to out random.bin" \
    -n gpg "gpg --batch --yes --pinentry-mode loopback --passphrase-file pw --symmetric --cipher-algo AES256 --compress-algo none -o out/random.bin.gpg random.bin" \
    -n 7zz "7zz a -bd -bso0 -mhe=on -mx0 -pbench-passwort out/random.bin.7z random.bin"
cat "$dir/result.md"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
