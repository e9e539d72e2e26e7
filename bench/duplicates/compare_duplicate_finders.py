#!/usr/bin/env python3
"""Times the duplicate engine against fdupes, jdupes and rmlint on one tree.

The tree is generated from a fixed seed in a fresh folder under /tmp: about
200,000 files with sizes spread log-uniformly from 1 byte to 64 KiB, in
folders of 100 files three levels deep, of which about 10 % are copies of
earlier files. Every tool runs on the same tree, warm in the page cache, a few
times in turn; the best wall time and the peak resident memory are reported,
with the groups and files each tool found. The tree is removed afterwards.

    compare_duplicate_finders.py --driver build/bench/duplicates/dupes_bench_find
"""

import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SEED = 20261212
MAX_SIZE = 65536
FILES_PER_FOLDER = 100


def generate_tree(root, count, duplicate_share):
    rng = random.Random(SEED)
    originals = []  # (seed, size) of every file written from fresh content
    copies = 0
    for i in range(count):
        folder = os.path.join(root, "a%02d" % (i // 10000), "b%03d" % (i // FILES_PER_FOLDER % 100))
        if i % FILES_PER_FOLDER == 0:
            os.makedirs(folder, exist_ok=True)
        if originals and rng.random() < duplicate_share:
            content_seed, size = originals[rng.randrange(len(originals))]
            copies += 1
        else:
            content_seed = rng.getrandbits(64)
            size = int(math.exp(rng.uniform(0.0, math.log(MAX_SIZE))))
            originals.append((content_seed, size))
        data = random.Random(content_seed).randbytes(size)
        with open(os.path.join(folder, "f%06d.bin" % i), "wb") as out:
            out.write(data)
    return copies


def run_timed(command):
    """Wall time in seconds, peak resident memory in KiB, and stdout."""
    with tempfile.TemporaryFile() as out:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
        if os.waitstatus_to_exitcode(status) not in (0, 1):
            raise RuntimeError("%s failed with status %d" % (command[0], status))
        out.seek(0)
        return seconds, usage.ru_maxrss, out.read().decode("utf-8", "surrogateescape")


def count_fdupes_style(text):
    """Groups and files of a listing with one path a line and blank lines between groups."""
    groups = files = 0
    in_group = False
    for line in text.splitlines():
        if line.strip():
            files += 1
            if not in_group:
                groups += 1
                in_group = True
        else:
            in_group = False
    return groups, files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the dupes_bench_find executable")
    parser.add_argument("--files", type=int, default=200000)
    parser.add_argument("--duplicates", type=float, default=0.10, help="share of files that are copies")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--method", type=int, default=259, help="digest code of the engine (259 = MD5)")
    parser.add_argument("--skip-rmlint", action="store_true", help="leave out rmlint, the slowest peer here")
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="dorvane-dupes-bench-", dir="/tmp")
    try:
        start = time.monotonic()
        copies = generate_tree(root, args.files, args.duplicates)
        # Write the tree out before timing: a tool that asks for file extents
        # (rmlint on rotational disks) would otherwise pay for the flush.
        os.sync()
        print("tree: %d files, %d of them copies, generated in %.1f s" % (args.files, copies, time.monotonic() - start))

        tools = {
            "dorvane": [os.path.abspath(args.driver), root, str(args.method), "--list"],
            "fdupes -r": ["fdupes", "-r", root],
            "jdupes -r": ["jdupes", "-r", "-q", root],
            "rmlint": ["rmlint", "-T", "df", "-o", "fdupes", root],
        }
        if args.skip_rmlint:
            del tools["rmlint"]
        best = {name: None for name in tools}
        for _ in range(args.repeat):
            for name, command in tools.items():
                seconds, peak, output = run_timed(command)
                if name == "dorvane":
                    figures = output.splitlines()[0]
                    output = "\n".join(output.splitlines()[1:])
                groups, files = count_fdupes_style(output)
                if best[name] is None or seconds < best[name][0]:
                    best[name] = (seconds, peak, groups, files)
                if name == "dorvane":
                    best[name] = best[name] + (figures,)

        print("%-10s %9s %9s %8s %8s" % ("tool", "best s", "peak MiB", "groups", "files"))
        for name, row in best.items():
            print("%-10s %9.2f %9.1f %8d %8d" % (name, row[0], row[1] / 1024.0, row[2], row[3]))
        print("engine figures:", best["dorvane"][4])
        for name in ("fdupes -r", "jdupes -r", "rmlint"):
            if name in best:
                print("dorvane / %s = %.2f in time, %.2f in peak memory"
                      % (name, best["dorvane"][0] / best[name][0], best["dorvane"][1] / best[name][1]))
        # The goal: the whole search, byte confirmation included, no slower
        # than jdupes -r and in no more memory.
        time_ratio = best["dorvane"][0] / best["jdupes -r"][0]
        memory_ratio = best["dorvane"][1] / best["jdupes -r"][1]
        print("goal: at most 1.00 of jdupes -r in time and memory: %.2f, %.2f" % (time_ratio, memory_ratio))
        return 0 if time_ratio <= 1.0 and memory_ratio <= 1.0 else 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
