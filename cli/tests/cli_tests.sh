#!/usr/bin/env bash
# Script tests of dorvane-cli on small temporary trees.
#   cli_tests.sh DORVANE_CLI WINDOW_CRYPT_PROBE CASE
# Each case runs in its own temporary folder, which is also HOME and the
# settings folder, so nothing outside it is read or written.
set -u

CLI=$1
PROBE=$2
CASE=$3
TESTDATA=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../testdata" && pwd)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-cli-test.XXXXXX")
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config
cd "$WORK" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# expect_status WANTED COMMAND...: runs the command, keeps its output in
# out.txt and err.txt, and checks the exit status.
expect_status() {
    local wanted=$1; shift
    "$@" >out.txt 2>err.txt
    local got=$?
    [ "$got" -eq "$wanted" ] || fail "'$*' ended with $got, expected $wanted; stderr: $(head -c 400 err.txt)"
}
expect_grep() { grep -q -- "$1" "$2" || fail "'$1' not in $2: $(head -c 400 "$2")"; }
expect_same() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; }
expect_missing() { [ ! -e "$1" ] || fail "$1 should not exist"; }
expect_present() { [ -e "$1" ] || fail "$1 should exist"; }
# The byte at offset 13 of a container: its compression method.
method_of() { od -An -tu1 -j13 -N1 "$1" | tr -d ' '; }
make_tree() {
    mkdir -p tree/sub/deeper
    head -c 200000 /dev/urandom >tree/random.bin
    seq 1 40000 >tree/sub/numbers.txt
    printf 'x' >tree/sub/deeper/one.txt
    : >tree/empty.txt
    cp -a tree original
}
write_password() { printf '%s\n' "$2" >"$1"; }
# Lines for a terminal prompt, each after the prompt had time to appear.
type_slowly() {
    for line in "$@"; do
        sleep 0.4
        printf '%s\n' "$line"
    done
    sleep 0.4
}

case_usage() {
    expect_status 2 "$CLI"
    expect_status 2 "$CLI" frobnicate
    expect_status 0 "$CLI" --help
    expect_grep dupes out.txt
    expect_status 0 "$CLI" --version
    expect_grep '^dorvane-cli [0-9]' out.txt
    for command in search rename attrib encrypt decrypt shred split join dupes; do
        expect_status 0 "$CLI" "$command" --help
        expect_grep "Usage: dorvane-cli $command" out.txt
        expect_status 2 "$CLI" "$command" --no-such-option
        expect_grep "Try 'dorvane-cli $command --help'" err.txt
    done
    expect_status 2 "$CLI" split --size=12XB somefile
    expect_status 2 "$CLI" split --size=0 somefile
    expect_status 2 "$CLI" dupes --digest=sha3
    expect_status 2 "$CLI" attrib --modified=2020-13-01 somefile
    expect_status 2 "$CLI" attrib somefile              # nothing to change
    expect_status 2 "$CLI" encrypt --method=11 --password-file=x somefile
    expect_status 2 "$CLI" search --from=2020-01-01     # --to missing
    # The password never comes from the command line, and without a
    # terminal there is nobody to ask.
    expect_status 2 "$CLI" encrypt --password=secret somefile
    touch plain
    expect_status 2 setsid -w "$CLI" encrypt plain </dev/null
    expect_grep 'no terminal' err.txt
    : >emptypw
    expect_status 2 "$CLI" encrypt --password-file=emptypw plain
    printf 'geheim\xff\n' >notutf8pw
    expect_status 2 "$CLI" encrypt --format sealed --password-file=notutf8pw plain
    expect_grep 'not valid UTF-8' err.txt
    expect_present plain
    expect_missing plain.dvc
}

case_encrypt_decrypt_roundtrip() {
    make_tree
    write_password pw 'Grüße & geheim'
    touch -d '2001-02-03 04:05:06' tree/sub/numbers.txt
    expect_status 0 "$CLI" encrypt -q --password-file=pw tree
    [ -z "$(find tree -type f ! -name '*.dvc')" ] || fail "originals left: $(find tree -type f ! -name '*.dvc')"
    [ "$(find tree -name '*.dvc' | wc -l)" -eq 4 ] || fail "expected four containers"
    local stamp
    stamp=$(date -d '2001-02-03 04:05:06' +%s)
    [ "$(stat -c %Y tree/sub/numbers.txt.dvc)" = "$stamp" ] ||
        fail "the container did not get the file's modification time"
    # A container is not encrypted again.
    expect_status 1 "$CLI" encrypt -q --password-file=pw tree/random.bin.dvc
    expect_grep 'already is an encrypted container' err.txt
    expect_status 0 "$CLI" decrypt -q --password-file=pw tree
    diff -r tree original >/dev/null || fail "decrypted tree differs from the original"
    [ "$(stat -c %Y tree/sub/numbers.txt)" = "$stamp" ] ||
        fail "the decrypted file did not get the modification time back"
    # Copies mode leaves the sources alone.
    expect_status 0 "$CLI" encrypt -q --password-file=pw --copies-to=out/enc tree/random.bin tree/sub
    expect_present out/enc/random.bin.dvc
    expect_present out/enc/numbers.txt.dvc
    expect_present out/enc/one.txt.dvc
    expect_same tree/random.bin original/random.bin
    expect_status 0 "$CLI" decrypt -q --password-file=pw -o out/dec out/enc
    expect_same out/dec/numbers.txt original/sub/numbers.txt
    expect_present out/enc/numbers.txt.dvc
    # A missing operand fails alone; it never stands for its folder.
    expect_status 1 "$CLI" encrypt -q --password-file=pw tree/missing.txt
    expect_grep 'missing.txt: No such file or directory' err.txt
    expect_missing tree/random.bin.dvc
    # Not a container.
    cp tree/random.bin tree/random.dvc
    expect_status 1 "$CLI" decrypt -q --password-file=pw tree/random.dvc
    expect_grep 'is not an encrypted container file or has invalid header.' err.txt
    # A container under another name would restore over a stranger's file.
    cp out/enc/one.txt.dvc tree/one.bin
    expect_status 1 "$CLI" decrypt -q --password-file=pw tree/one.bin
    expect_grep 'does not end in .dvc' err.txt
    expect_present tree/one.bin
}

case_settings_and_method() {
    printf 'x%.0s' $(seq 1 5000) >a.txt
    write_password pw secret
    expect_status 0 "$CLI" encrypt -q --password-file=pw --copies-to=default a.txt
    [ "$(method_of default/a.txt.dvc)" = 1 ] || fail "default method should be zlib for speed (1)"
    mkdir -p config/Velbrook
    printf '[General]\nCompressionType=3\nCompressionPriority=1\nDeletionType=1\n' >config/Velbrook/Dorvane.conf
    expect_status 0 "$CLI" encrypt -q --password-file=pw --copies-to=settings a.txt
    [ "$(method_of settings/a.txt.dvc)" = 4 ] || fail "PPM for size from the settings should be method 4"
    expect_status 0 "$CLI" encrypt -q --password-file=pw --copies-to=bzip --method=bzip2 a.txt
    [ "$(method_of bzip/a.txt.dvc)" = 9 ] || fail "--method=bzip2 with the settings' priority should be 9"
    expect_status 0 "$CLI" encrypt -q --password-file=pw --copies-to=stored --method=none a.txt
    [ "$(method_of stored/a.txt.dvc)" = 0 ] || fail "--method=none should be 0"
    expect_status 0 "$CLI" encrypt -q --password-file=pw --copies-to=seven --method=7 a.txt
    [ "$(method_of seven/a.txt.dvc)" = 7 ] || fail "--method=7 should be 7"
    for dir in settings bzip stored seven; do
        expect_status 0 "$CLI" decrypt -q --password-file=pw -o "back-$dir" "$dir/a.txt.dvc"
        expect_same "back-$dir/a.txt" a.txt
    done
    # The settings' deletion method (one overwrite pass) removes the original.
    cp a.txt b.txt
    expect_status 0 "$CLI" encrypt -q --password-file=pw b.txt
    expect_missing b.txt
    expect_present b.txt.dvc
}

case_window_engine_interop() {
    make_tree
    write_password pw 'pässwört'
    expect_status 0 "$CLI" encrypt -q --password-file=pw tree/random.bin tree/sub/numbers.txt
    expect_status 0 "$PROBE" decrypt 'pässwört' tree/random.bin.dvc tree/sub/numbers.txt.dvc
    expect_same tree/random.bin original/random.bin
    expect_same tree/sub/numbers.txt original/sub/numbers.txt
    for method in 0 3 9; do
        expect_status 0 "$PROBE" encrypt "$method" 'pässwört' tree/sub/numbers.txt
        expect_status 0 "$CLI" decrypt -q --password-file=pw tree/sub/numbers.txt.dvc
        expect_same tree/sub/numbers.txt original/sub/numbers.txt
    done
}

case_wrong_password() {
    make_tree
    write_password pw right
    write_password bad wrong
    expect_status 0 "$CLI" encrypt -q --password-file=pw tree/random.bin
    cp tree/random.bin.dvc kept.dvc
    cp original/random.bin tree/random.bin   # an existing file of the output name
    expect_status 1 "$CLI" decrypt -q --password-file=bad tree/random.bin.dvc
    expect_grep 'Invalid password.' err.txt
    expect_same tree/random.bin.dvc kept.dvc
    expect_same tree/random.bin original/random.bin
    [ "$(ls tree | wc -l)" -eq 4 ] || fail "stray files after a wrong password: $(ls tree)"
}

# --format sealed (or the setting) writes sealed containers; decrypt reads them
# without being told, a non-ASCII password counts as typed, and a cut or
# wrongly opened one names the format.
case_sealed_format() {
    make_tree
    printf 'Schlüssel€\n' >pw
    printf 'Schl?ssel?\n' >lossy
    expect_status 0 "$CLI" encrypt -q --format sealed --password-file=pw tree/random.bin tree/empty.txt
    [ "$(head -c 8 tree/random.bin.dvc)" = DVSEALED ] || fail "--format sealed wrote another format"
    cp tree/random.bin.dvc kept.dvc
    expect_status 1 "$CLI" decrypt -q --password-file=lossy tree/random.bin.dvc
    expect_grep 'Wrong password for sealed container' err.txt
    head -c 5000 kept.dvc >tree/cut.bin.dvc
    expect_status 1 "$CLI" decrypt -q --password-file=pw tree/cut.bin.dvc
    expect_grep 'has been damaged or cut' err.txt
    expect_missing tree/cut.bin
    expect_status 0 "$CLI" decrypt -q --password-file=pw tree/random.bin.dvc tree/empty.txt.dvc
    expect_same tree/random.bin original/random.bin
    expect_same tree/empty.txt original/empty.txt
    mkdir -p config/Velbrook && printf '[General]\nContainerFormat=1\n' >config/Velbrook/Dorvane.conf
    expect_status 0 "$CLI" encrypt -q --password-file=pw tree/sub/deeper/one.txt
    [ "$(head -c 8 tree/sub/deeper/one.txt.dvc)" = DVSEALED ] || fail "the setting did not pick the sealed format"
    expect_status 0 "$CLI" encrypt -q --format compatible --password-file=pw tree/sub/numbers.txt
    [ "$(head -c 4 tree/sub/numbers.txt.dvc)" = EHFS ] || fail "--format compatible wrote another format"
}

# Ctrl-C while a file is being written: the run stops inside the file, with
# status 130, and leaves neither a partial container nor a temporary file.
case_interrupt_leaves_no_partial_output() {
    mkdir big
    for name in a b c; do
        head -c 3000000 /dev/urandom >big/$name.bin
    done
    cp -a big original
    write_password pw secret
    # With job control the background job gets SIGINT as from a terminal
    # (without it the shell starts the job with SIGINT ignored).
    set -m
    "$CLI" encrypt -q --password-file=pw --method=ppm:speed big >out.txt 2>err.txt &
    local pid=$!
    set +m
    # Wait until the first file is being read (the output is an unnamed
    # temporary file, so nothing shows in the folder before it is complete).
    for _ in $(seq 1 400); do
        ls -l /proc/$pid/fd 2>/dev/null | grep -q '/big/' && break
        sleep 0.01
    done
    kill -INT $pid
    wait $pid
    local status=$?
    [ $status -eq 130 ] || fail "interrupted encrypt ended with $status, expected 130"
    expect_grep interrupted err.txt
    for name in a b c; do
        if [ -e big/$name.bin.dvc ]; then
            # A file finished before the signal: complete and decryptable.
            expect_status 0 "$CLI" decrypt -q --password-file=pw -o check big/$name.bin.dvc
            expect_same check/$name.bin original/$name.bin
        else
            expect_same big/$name.bin original/$name.bin
        fi
    done
    local stray
    stray=$(ls -A big | grep -v -E '^[abc]\.bin(\.dvc)?$')
    [ -z "$stray" ] || fail "partial output left behind: $stray"
    [ -e big/c.bin ] || fail "the interrupt should have stopped before the last file"
}

case_password_sources() {
    echo content >f.txt
    cp f.txt f.orig
    printf 'from-fd\nrest-of-stream\n' >pwstream
    expect_status 0 "$CLI" encrypt -q --password-fd=3 f.txt 3<pwstream
    printf 'from-fd\r\n' >pwcrlf
    expect_status 0 "$CLI" decrypt -q --password-file=pwcrlf f.txt.dvc
    expect_same f.txt f.orig
    expect_status 2 "$CLI" decrypt -q --password-file=nope f.txt.dvc
    expect_grep 'cannot open the password file' err.txt
    expect_status 2 "$CLI" decrypt -q --password-file=pwcrlf --password-fd=0 f.txt.dvc
    # An empty password reads a container without one, and is told apart
    # from a wrong one for a container that has one.
    : >emptypw
    cp "$TESTDATA/containers/11_unencrypted_m2.dvc" open.dvc
    expect_status 0 "$CLI" decrypt -q --password-file=emptypw -o empty open.dvc
    expect_same empty/open "$TESTDATA/containers/plain/text_20000.bin"
    cp "$TESTDATA/containers/03_block_m1.dvc" locked.dvc
    expect_status 1 "$CLI" decrypt -q --password-file=emptypw -o empty locked.dvc
    expect_grep 'Please specify password' err.txt
    expect_missing empty/locked
    # The prompt on a terminal: asked twice, without echo.
    if command -v script >/dev/null; then
        type_slowly typed typed | timeout 20 script -qec "$CLI encrypt -q f.orig" /dev/null >tty.txt 2>&1
        expect_present f.orig.dvc
        grep -q typed tty.txt && fail "the password was echoed"
        type_slowly typed | timeout 20 script -qec "$CLI decrypt -q -o back f.orig.dvc" /dev/null >tty.txt 2>&1
        expect_same back/f.orig f.txt
        type_slowly one two | timeout 20 script -qec "$CLI encrypt -q f.txt" /dev/null >tty.txt 2>&1
        expect_grep 'passwords differ' tty.txt
        expect_missing f.txt.dvc
    else
        echo "skipped: the part that needs script (package bsdutils is not installed)"
    fi
}

case_shred() {
    make_tree
    chmod a-w tree/sub/numbers.txt
    ln -s random.bin tree/link
    expect_status 0 "$CLI" shred -q tree/random.bin tree/sub/numbers.txt
    expect_missing tree/random.bin
    expect_missing tree/sub/numbers.txt
    # No renamed leftovers of the 62 renames either.
    [ "$(ls tree/sub)" = deeper ] || fail "leftovers in tree/sub: $(ls tree/sub)"
    expect_status 1 "$CLI" shred -q tree
    expect_grep 'use --recursive' err.txt
    expect_status 1 "$CLI" shred -q tree/link tree/nothing
    expect_grep 'nothing: No such file or directory' err.txt
    expect_grep 'symbolic link' err.txt
    expect_status 0 "$CLI" shred -q -r --method=low tree/sub
    [ -z "$(find tree/sub -type f)" ] || fail "files left below tree/sub"
    expect_status 2 "$CLI" shred --method=extreme tree/empty.txt
    expect_present tree/empty.txt
    # A file with a second name is not overwritten: the engine says why.
    printf 'shared' >tree/shared.txt
    ln tree/shared.txt tree/second-name.txt
    expect_status 1 "$CLI" shred -q tree/shared.txt
    expect_grep 'shared.txt: file has more than one hard link' err.txt
    [ "$(cat tree/second-name.txt)" = shared ] || fail "the second name lost its content"
    # A file named twice (itself and through its folder) is erased once.
    mkdir -p twice && printf 'a' >twice/a
    expect_status 0 "$CLI" shred -q -r twice/a twice twice/a
    [ ! -s err.txt ] || fail "a repeated file reported: $(cat err.txt)"
    expect_missing twice/a
}

case_split_join() {
    head -c 2500000 /dev/urandom >data.bin
    expect_status 0 "$CLI" split -q --size=1MB -o parts data.bin
    [ "$(ls parts)" = "$(printf 'data.bin.1.dvp\ndata.bin.2.dvp\ndata.bin.3.dvp')" ] || fail "parts: $(ls parts)"
    [ "$(stat -c %s parts/data.bin.1.dvp)" -eq 1048576 ] || fail "first part should be 1 MB"
    expect_status 0 "$CLI" join -q -o joined parts/data.bin.2.dvp
    expect_same joined/data.bin data.bin
    # The default output folder is the current one; the window's presets work.
    mkdir here && cd here || return
    expect_status 0 "$CLI" split -q --size=disc ../data.bin
    expect_present data.bin.1.dvp
    expect_present data.bin.2.dvp
    cd .. || return
    # A file not larger than one part is not split.
    expect_status 1 "$CLI" split -q --size=dvd47 -o none data.bin
    expect_grep 'not larger than one part' err.txt
    expect_missing none/data.bin.1.dvp
    # An incomplete set is refused and nothing is written.
    rm parts/data.bin.2.dvp
    expect_status 1 "$CLI" join -q -o broken parts/data.bin.1.dvp
    expect_grep 'gap' err.txt
    expect_missing broken/data.bin
    expect_status 1 "$CLI" join -q data.bin
    expect_grep 'not a part file' err.txt
    expect_status 1 "$CLI" join -q nothing.1.dvp
    expect_grep 'nothing.1.dvp: No such file or directory' err.txt
    # Every failed file says why; nothing is written through a link, and a
    # failed split leaves no parts behind.
    mkdir -p same/a same/b linked
    head -c 2500 /dev/urandom >same/a/daten.bin
    head -c 3500 /dev/urandom >same/b/daten.bin
    expect_status 1 "$CLI" split -q --size=1KB -o sameout same/a/daten.bin same/b/daten.bin
    expect_grep 'b/daten.bin: refused: a file of the same name' err.txt
    [ "$(ls sameout | wc -l)" -eq 3 ] || fail "same-name parts mixed: $(ls sameout)"
    echo precious >target.txt
    ln -s ../target.txt linked/data.bin.2.dvp
    expect_status 1 "$CLI" split -q --size=1MB -o linked data.bin
    expect_grep 'symbolic link at the output name' err.txt
    expect_missing linked/data.bin.1.dvp
    [ "$(cat target.txt)" = precious ] || fail "split wrote through a link"
    "$CLI" split -q --size=1MB -o parts data.bin
    mkdir -p joinlink && ln -s ../target.txt joinlink/data.bin
    expect_status 1 "$CLI" join -q -o joinlink parts/data.bin.1.dvp
    expect_grep 'refused: symbolic link at the output name' err.txt
    [ "$(cat target.txt)" = precious ] || fail "join wrote through a link"
    # Part sizes that cannot come from one split are refused.
    head -c 1000 /dev/urandom >parts/data.bin.2.dvp
    expect_status 1 "$CLI" join -q -o sizes parts/data.bin.1.dvp
    expect_grep 'part sizes cannot come from one split' err.txt
    expect_missing sizes/data.bin
    # A join that runs out of room leaves the file of that name as it was.
    "$CLI" split -q --size=1MB -o parts data.bin
    mkdir -p full && echo 'the old file' >full/data.bin
    (trap '' XFSZ; ulimit -f 1024; "$CLI" join -q -o full parts/data.bin.1.dvp >out.txt 2>err.txt)
    expect_grep 'File too large' err.txt
    [ "$(cat full/data.bin)" = 'the old file' ] || fail "a failed join replaced the existing file"
    [ "$(ls -A full)" = data.bin ] || fail "leftovers of a failed join: $(ls -A full)"
    # A file named twice (itself and through its folder) is split once.
    mkdir -p twice && head -c 2500 /dev/urandom >twice/a
    expect_status 0 "$CLI" split -q --size=1KB -o twiceparts twice/a twice
    [ ! -s err.txt ] || fail "a repeated file reported: $(cat err.txt)"
    [ "$(ls -A twiceparts | wc -l)" -eq 3 ] || fail "parts of a repeated file: $(ls -A twiceparts)"
    # A split over the file size limit fails instead of being killed, and
    # leaves no part under its name.
    (ulimit -f 512; "$CLI" split -q --size=1MB -o limited data.bin >out.txt 2>err.txt; echo $? >status.txt)
    [ "$(cat status.txt)" = 1 ] || fail "split over the size limit ended with $(cat status.txt)"
    expect_grep 'File too large' err.txt
    [ -z "$(ls -A limited)" ] || fail "leftovers of a split over the size limit: $(ls -A limited)"
}

case_search() {
    mkdir -p s/a s/b
    echo 1 >s/a/Report.TXT; echo 22 >s/b/report; echo 333 >s/b/report2.txt; echo 4 >s/a/song.mp3
    head -c 5000 /dev/zero >s/b/big.wav
    touch -d '2010-06-15 12:00:00' s/a/song.mp3
    expect_status 0 "$CLI" search -q --name=report s
    [ "$(sort out.txt)" = "$(printf '%s\n' "$WORK/s/a/Report.TXT" "$WORK/s/b/report" | sort)" ] ||
        fail "name search: $(cat out.txt)"
    expect_status 0 "$CLI" search -q -e mp3 -e wav s
    [ "$(wc -l <out.txt)" -eq 2 ] || fail "two extensions: $(cat out.txt)"
    expect_status 0 "$CLI" search -q --larger=4K s
    [ "$(cat out.txt)" = "$WORK/s/b/big.wav" ] || fail "size search: $(cat out.txt)"
    expect_status 0 "$CLI" search -q --older=2011-01-01 s
    [ "$(cat out.txt)" = "$WORK/s/a/song.mp3" ] || fail "date search: $(cat out.txt)"
    expect_status 0 "$CLI" search -q --from='2010-06-15 00:00' --to='2010-06-16' s
    [ "$(cat out.txt)" = "$WORK/s/a/song.mp3" ] || fail "range search: $(cat out.txt)"
    expect_status 0 "$CLI" search -q --export=list.txt -0 --name=report2 s
    [ "$(tr -d '\0' <out.txt)" = "$WORK/s/b/report2.txt" ] || fail "NUL output"
    [ "$(od -An -c list.txt | tr -d ' \n' | tail -c 4)" = '\r\n' ] || fail "export lines end in CR LF"
    expect_status 1 "$CLI" search -q s/a/song.mp3 missing
    expect_grep 'Not a directory' err.txt
}

# Many paths into a pipe or a file go out in large blocks: none lost or cut
# at a block's end, the export still complete, a failed write not a success.
case_search_output() {
    mkdir -p many/a many/b
    (cd many/a && touch file-with-a-rather-long-name-{0001..2500}.txt)
    (cd many/b && touch other-{0001..1500}.dat)
    find "$WORK/many" -type f | sort >want.txt
    "$CLI" search -q many | sort >got.txt
    expect_same want.txt got.txt
    expect_status 0 "$CLI" search -q -0 --export=list.txt many
    [ "$(tr -cd '\0' <out.txt | wc -c)" -eq 4000 ] || fail "NUL output: $(tr -cd '\0' <out.txt | wc -c) paths"
    [ "$(tr -d '\r' <list.txt | sort)" = "$(cat want.txt)" ] || fail "export differs from the printed list"
    if [ -w /dev/full ]; then
        "$CLI" search -q many >/dev/full 2>err.txt
        [ $? -eq 1 ] || fail "a failed write to standard output should end with 1"
        expect_grep 'standard output' err.txt
    fi
    if command -v script >/dev/null; then
        script -qec "$CLI search -e dat many" /dev/null >tty.txt 2>&1
        [ "$(grep -c 'other-.*\.dat' tty.txt)" -eq 1500 ] || fail "terminal output: $(grep -c dat tty.txt) lines"
    else
        echo "skipped: the part that needs script (package bsdutils is not installed)"
    fi
}

case_dupes() {
    mkdir -p d/x d/y
    head -c 1100000 /dev/urandom >d/x/big1
    cp d/x/big1 d/y/big2
    head -c 1100000 /dev/urandom >d/y/other
    echo small >d/x/s1; echo small >d/y/s2
    : >d/x/e1; : >d/y/e2
    printf 'ab' >"d/y/$(printf 'bad\xff')"; printf 'ab' >d/x/good
    expect_status 0 "$CLI" dupes -q d
    [ "$(sort out.txt)" = "$(printf '%s\n' "$WORK/d/x/big1" "$WORK/d/y/big2" | sort)" ] ||
        fail "default (1 MB minimum): $(cat out.txt)"
    if [ -w /dev/full ]; then
        "$CLI" dupes -q d >/dev/full 2>err.txt
        [ $? -eq 1 ] || fail "a failed write to standard output should end with 1"
        expect_grep 'standard output' err.txt
    fi
    expect_status 0 "$CLI" dupes -q --min-size=0 --digest=sha256 --json d
    # A name that is not UTF-8 keeps its byte as the escape \udcff.
    expect_grep '"'"$WORK"'/d/y/bad\\udcff"' out.txt
    if command -v python3 >/dev/null; then
        python3 - "$WORK" <<'PY' || fail "JSON groups: $(cat out.txt)"
import json, os, sys
work = sys.argv[1]
data = json.load(open("out.txt"))
groups = [sorted(os.fsencode(f) for f in g["files"]) for g in data["groups"]]
root = os.fsencode(work) + b"/d/"
want = [sorted(root + name for name in pair)
        for pair in ([b"x/big1", b"y/big2"], [b"x/s1", b"y/s2"], [b"x/good", b"y/bad\xff"])]
assert sorted(groups) == sorted(want), groups
assert all(len(g["digest"]) == 64 for g in data["groups"])
PY
    else
        echo "skipped: the part that needs python3 (package python3 is not installed)"
    fi
    expect_status 0 "$CLI" dupes -q --min-size=0 --include-empty d
    expect_grep "$WORK/d/x/e1" out.txt
    expect_status 0 "$CLI" dupes -q --min-size=0 --same-name d
    [ ! -s out.txt ] || fail "no two duplicates share a name: $(cat out.txt)"
    chmod 000 d/y/s2
    if [ "$(id -u)" -ne 0 ]; then
        expect_status 1 "$CLI" dupes -q --min-size=0 d
        expect_grep 's2: Permission denied' err.txt
    fi
}

case_dupes_delete() {
    export XDG_DATA_HOME=$WORK/data
    mkdir -p d/x d/y
    printf 'same' >d/x/a; printf 'same' >d/y/b; printf 'same' >d/y/c
    printf 'diff' >d/x/z
    expect_status 0 "$CLI" dupes -q --min-size=0 --delete d
    kept=$(head -n 1 out.txt)
    expect_present "$kept"
    [ "$(ls d/x/a d/y/b d/y/c 2>/dev/null | wc -l)" -eq 1 ] || fail "one copy stays: $(ls d/x d/y)"
    [ "$(ls "$XDG_DATA_HOME/Trash/files" | wc -l)" -eq 2 ] || fail "two copies in the trash"
    [ "$(ls "$XDG_DATA_HOME/Trash/info" | wc -l)" -eq 2 ] || fail "two trash records"
    expect_grep 'moved to the trash' err.txt
    expect_present d/x/z

    printf 'more' >d/x/m1; printf 'more' >d/y/m2
    touch -d '2020-01-01' d/y/m2
    expect_status 0 "$CLI" dupes -q --min-size=0 --delete=oldest --permanent d
    expect_present d/y/m2
    expect_missing d/x/m1
    [ "$(ls "$XDG_DATA_HOME/Trash/files" | wc -l)" -eq 2 ] || fail "--permanent put something in the trash"

    printf 'ro' >d/x/r1; printf 'ro' >d/y/r2; chmod 444 d/x/r1 d/y/r2
    expect_status 1 "$CLI" dupes -q --min-size=0 --delete d
    expect_grep 'read-only' err.txt
    expect_present d/x/r1
    expect_present d/y/r2
}

case_search_delete() {
    export XDG_DATA_HOME=$WORK/data
    mkdir -p s/sub
    echo a >s/a.tmp; echo b >s/sub/b.tmp; echo keep >s/keep.txt
    printf 'ro' >s/ro.tmp; chmod 444 s/ro.tmp
    expect_status 1 "$CLI" search -q -e tmp --delete s
    expect_missing s/a.tmp
    expect_missing s/sub/b.tmp
    expect_present s/keep.txt
    expect_present s/ro.tmp
    expect_grep 'ro.tmp: the file is read-only' err.txt
    [ "$(ls "$XDG_DATA_HOME/Trash/files" | wc -l)" -eq 2 ] || fail "two files in the trash"
    echo c >s/c.tmp
    expect_status 1 "$CLI" search -q -e tmp --delete --permanent s
    expect_missing s/c.tmp
    [ "$(ls "$XDG_DATA_HOME/Trash/files" | wc -l)" -eq 2 ] || fail "--permanent put something in the trash"
}

case_rename() {
    mkdir -p r/sub
    echo a >r/a.txt; echo b >r/b.txt; echo c >r/sub/c.txt
    expect_status 0 "$CLI" rename -q --text=_v2 --number --digits=3 r
    expect_grep "$WORK/r/a.txt -> a_v2 - 001.txt" out.txt
    expect_grep "$WORK/r/sub/c.txt -> c_v2 - 003.txt" out.txt
    expect_present r/a.txt            # only a preview
    expect_status 0 "$CLI" rename -q --apply --replace=a --with=x r/a.txt
    expect_present r/x.txt
    expect_missing r/a.txt
    # An existing target is never replaced.
    expect_status 1 "$CLI" rename -q --apply --name=b r/x.txt
    expect_grep "'b.txt' exists already" err.txt
    expect_present r/x.txt
    [ "$(cat r/b.txt)" = b ] || fail "b.txt was overwritten"
    expect_status 1 "$CLI" rename -q --apply --name=a/b r/x.txt
    expect_grep 'not a valid file name' err.txt
    expect_status 1 "$CLI" rename -q --apply --name= r/x.txt
    expect_grep "nothing is left of the new name but the extension '.txt'" err.txt
    expect_present r/x.txt
    expect_missing r/.txt
    expect_status 0 "$CLI" rename -q --apply --date=modified --no-time-part r/sub/c.txt
    expect_present "r/sub/c $(date -r r/sub/c* +%Y-%m-%d).txt"
    # A file date is the local day and time: 23:30 UTC in summer is 01:30 the next day in Berlin.
    echo l >r/late.txt
    touch -d '2024-07-01 23:30:00 UTC' r/late.txt
    expect_status 0 env TZ='CET-1CEST,M3.5.0,M10.5.0/3' "$CLI" rename -q --apply --date=modified r/late.txt
    expect_present "r/late 2024-07-02 01-30-00.txt"
    # The plan warns of every name the run could not give; the run says why it did not.
    mkdir g
    for n in 1 2 3; do echo $n >g/$n.txt; done
    expect_status 0 "$CLI" rename -q --name=Gleich g
    expect_grep "g/2.txt: would not be renamed: 'Gleich.txt' is the new name of row 1 as well" err.txt
    expect_status 1 "$CLI" rename -q --apply --name=Gleich g
    expect_grep "g/3.txt: 'Gleich.txt' exists already" err.txt
    [ "$(cat g/Gleich.txt)" = 1 ] || fail "the first file should have taken the name"
}

case_attrib() {
    mkdir -p t/sub
    echo 1 >t/one; echo 2 >t/sub/two
    expect_status 0 "$CLI" attrib -q --modified='2015-03-04 05:06:07' --accessed=2016-01-01 t
    [ "$(date -r t/sub/two '+%F %T')" = '2015-03-04 05:06:07' ] || fail "modified: $(date -r t/sub/two '+%F %T')"
    [ "$(stat -c %X t/one)" = "$(date -d '2016-01-01 00:00:00' +%s)" ] || fail "accessed time"
    expect_status 0 "$CLI" attrib -q --read-only=set t/one
    [ -z "$(find t/one -perm /222)" ] || fail "read-only should remove every write bit"
    # A read-only file keeps its times, and says why.
    expect_status 1 "$CLI" attrib -q --modified=2000-01-01 t/one
    expect_grep 'read-only' err.txt
    expect_status 0 "$CLI" attrib -q --read-only=clear t/one
    [ -w t/one ] || fail "read-only should be cleared"
    expect_status 1 "$CLI" attrib -q --read-only=set t/none
    expect_grep 'No such file' err.txt
    # A link is never followed: its target outside keeps its mode and times.
    echo x >outside.txt
    touch -d '2010-01-01 00:00:00' outside.txt
    ln -s ../outside.txt t/link
    expect_status 1 "$CLI" attrib -q --read-only=set --hidden=set t/link
    expect_grep 'attributes: refused: symbolic link' err.txt
    [ -w outside.txt ] || fail "the link's target became read-only"
    expect_status 0 "$CLI" attrib -q --modified='2015-03-04 05:06:07' t/link
    [ "$(date -r outside.txt +%Y)" = 2010 ] || fail "the link's target was re-dated"
    [ "$(stat -c %Y t/link)" = "$(date -d '2015-03-04 05:06:07' +%s)" ] || fail "the link kept its own time"
    # A local time takes the offset of its own day, whatever the date today.
    local berlin='CET-1CEST,M3.5.0,M10.5.0/3'
    expect_status 0 env TZ=$berlin "$CLI" attrib -q --modified='2024-07-01 08:00:00' --accessed='2024-12-01 08:00' t/one
    [ "$(TZ=UTC date -r t/one '+%F %T')" = '2024-07-01 06:00:00' ] || fail "summer time: $(TZ=UTC date -r t/one)"
    [ "$(stat -c %X t/one)" = "$(TZ=UTC date -d '2024-12-01 07:00:00' +%s)" ] || fail "winter time"
    expect_status 2 env TZ=$berlin "$CLI" attrib -q --modified='2024-03-31 02:30' t/one
    expect_grep 'does not exist in local time' err.txt
}

# What encrypt and decrypt refuse to lose: an existing container, a
# container of the same run, a damaged header's promise of an empty file;
# what they keep: permission bits; what they read: unencrypted containers.
case_crypt_safety() {
    write_password pw secret
    umask 022
    # An existing container is kept unless --overwrite is given.
    printf 'new content' >brief.txt
    printf 'the only good container' >brief.txt.dvc
    expect_status 1 "$CLI" encrypt -q --password-file=pw brief.txt
    expect_grep 'brief.txt.dvc": the output file exists already' err.txt
    expect_grep 'the only good container' brief.txt.dvc
    expect_present brief.txt
    expect_status 0 "$CLI" encrypt -q --password-file=pw --overwrite brief.txt
    expect_missing brief.txt
    expect_status 0 "$CLI" decrypt -q --password-file=pw brief.txt.dvc
    expect_grep 'new content' brief.txt
    # Two files of one name into one folder: the second fails, the first stays.
    mkdir -p bank1 bank2
    printf 'eins' >bank1/konto.txt
    printf 'zwei' >bank2/konto.txt
    expect_status 1 "$CLI" encrypt -q --password-file=pw --copies-to=out bank1/konto.txt bank2/konto.txt
    expect_grep 'is taken by another file of this run' err.txt
    expect_status 0 "$CLI" decrypt -q --password-file=pw -o back out/konto.txt.dvc
    expect_grep eins back/konto.txt
    # A file named twice (itself and through its folder) is done once.
    expect_status 0 "$CLI" decrypt -q --password-file=pw out/konto.txt.dvc out
    [ ! -s err.txt ] || fail "a repeated file reported: $(cat err.txt)"
    expect_missing out/konto.txt.dvc
    # Permission bits travel both ways.
    printf 'private' >private.txt
    chmod 600 private.txt
    expect_status 0 "$CLI" encrypt -q --password-file=pw private.txt
    [ "$(stat -c %a private.txt.dvc)" = 600 ] || fail "container mode $(stat -c %a private.txt.dvc), expected 600"
    expect_status 0 "$CLI" decrypt -q --password-file=pw private.txt.dvc
    [ "$(stat -c %a private.txt)" = 600 ] || fail "decrypted mode $(stat -c %a private.txt), expected 600"
    # A header whose extra size reaches the end of the file is damaged: the
    # container stays and no empty file appears.
    seq 1 3000 >numbers.txt
    expect_status 0 "$CLI" encrypt -q --password-file=pw numbers.txt
    cp numbers.txt.dvc kept.dvc
    printf '\xf0\xff\xff\x7f' | dd of=numbers.txt.dvc bs=1 seek=14 conv=notrunc status=none
    expect_status 1 "$CLI" decrypt -q --password-file=pw numbers.txt.dvc
    expect_grep 'has invalid header.' err.txt
    expect_present numbers.txt.dvc
    expect_missing numbers.txt
    # A container without a password opens with any password.
    printf 'offen' >open.txt
    expect_status 0 "$PROBE" encrypt 1 '' open.txt
    expect_status 0 "$CLI" decrypt -q --password-file=pw open.txt.dvc
    expect_grep offen open.txt
    # Passwords the format cannot keep apart are refused for encryption.
    write_password cyrillic 'пароль'
    expect_status 2 "$CLI" encrypt -q --password-file=cyrillic open.txt
    expect_grep 'outside Windows-1252' err.txt
    expect_missing open.txt.dvc
}

# The progress line goes to a terminal only: never into a file or a pipe.
case_progress_only_on_terminal() {
    head -c 1500000 /dev/urandom >p.bin
    write_password pw secret
    expect_status 0 "$CLI" encrypt --password-file=pw --copies-to=o p.bin
    [ ! -s err.txt ] || fail "progress written to a non-terminal: $(od -c err.txt | head -3)"
    if command -v script >/dev/null; then
        script -qec "$CLI encrypt --password-file=pw --method=ppm:speed --copies-to=t p.bin" /dev/null >tty.txt 2>&1
        grep -q '%' tty.txt || fail "no progress line on a terminal"
        grep -q $'\r' tty.txt || fail "the progress line should be redrawn in place"
    else
        echo "skipped: the part that needs script (package bsdutils is not installed)"
    fi
}

"case_$CASE"
if [ $failures -gt 0 ]; then
    echo "$CASE: $failures failure(s)" >&2
    exit 1
fi
echo "$CASE: ok"
