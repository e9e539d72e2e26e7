#!/usr/bin/env python3
"""Deterministic corpora for the side-by-side timings of dorvane-cli.

    make_corpus.py DIR [--scale N]
    make_corpus.py DIR --only mixed,tree [--mixed-mib M] [--tree-files N] [--spread-times]

DIR/text.txt     text-like data (words with a skewed frequency, numbers,
                 punctuation), 24 MiB x scale: compresses as documents do
DIR/mixed.bin    12 MiB x scale of text-like blocks between random blocks
DIR/random.bin   16 MiB x scale of random bytes, for shred and split
DIR/tree/        a folder tree of 12000 x scale small files (0 bytes to 16 KiB)
                 in nested folders, about one in six a copy of another file

--only writes the named parts alone; --mixed-mib and --tree-files set their
sizes instead of the scale; --spread-times gives the tree's files seeded
modification times spread over the years 2015 to 2025 (else they keep the
time they were written), so that date filters select part of the tree.

Every byte comes from a seeded generator, so two runs give identical corpora.
"""
import argparse
import itertools
import os
import random

MIB = 1 << 20


class Words:
    """A fixed vocabulary drawn with Zipf-like frequencies, as in prose."""

    def __init__(self, rng):
        self.vocabulary = [
            "".join(rng.choice("etaoinshrdlucmfwypvbgkjqxz") for _ in range(rng.randint(2, 11)))
            for _ in range(6000)
        ]
        weights = [1.0 / (rank + 1) for rank in range(len(self.vocabulary))]
        self.cumulative = list(itertools.accumulate(weights))
        self.pending = []
        self.next = 0

    def take(self, rng, count):
        if self.next + count > len(self.pending):
            self.pending = self.pending[self.next:] + rng.choices(
                self.vocabulary, cum_weights=self.cumulative, k=200000)
            self.next = 0
        taken = self.pending[self.next:self.next + count]
        self.next += count
        return taken


WORDS = {}


def text_block(rng, size):
    if id(rng) not in WORDS:
        WORDS[id(rng)] = Words(rng)
    words = WORDS[id(rng)]
    parts = []
    total = 0
    while total < size:
        line = " ".join(words.take(rng, rng.randint(6, 16)))
        if rng.random() < 0.2:
            line += " %d.%02d" % (rng.randint(0, 99999), rng.randint(0, 99))
        line = line.capitalize() + rng.choice([".", ".", ",", ";", "?"]) + "\n"
        parts.append(line)
        total += len(line)
    return "".join(parts).encode()[:size]


def write_text(path, rng, size):
    with open(path, "wb") as out:
        for _ in range(size // MIB):
            out.write(text_block(rng, MIB))


def write_mixed(path, rng, size):
    with open(path, "wb") as out:
        written = 0
        while written < size:
            block = text_block(rng, MIB) if rng.random() < 0.6 else rng.randbytes(MIB)
            out.write(block)
            written += len(block)


def write_random(path, rng, size):
    with open(path, "wb") as out:
        for _ in range(size // MIB):
            out.write(rng.randbytes(MIB))


def write_tree(root, rng, count, spread_times=False):
    folders = [root]
    for i in range(max(1, count // 30)):
        parent = rng.choice(folders)
        folder = os.path.join(parent, "dir%03d" % i)
        os.makedirs(folder, exist_ok=True)
        folders.append(folder)
    contents = []
    extensions = [".txt", ".jpg", ".mp3", ".doc", ".png", ".log", ""]
    for i in range(count):
        folder = rng.choice(folders)
        name = "file%05d%s" % (i, rng.choice(extensions))
        if contents and rng.random() < 1 / 6:
            data = rng.choice(contents)
        else:
            size = int(rng.paretovariate(1.1) * 400) if rng.random() > 0.02 else 0
            data = rng.randbytes(min(size, 16 * 1024))
            contents.append(data)
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            out.write(data)
        if spread_times:
            when = rng.randint(1420070400, 1735689600)  # 2015-01-01 .. 2025-01-01 UTC
            os.utime(path, (when, when))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dir")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--only", default="text,mixed,random,tree")
    parser.add_argument("--mixed-mib", type=int)
    parser.add_argument("--tree-files", type=int)
    parser.add_argument("--spread-times", action="store_true")
    args = parser.parse_args()
    parts = set(args.only.split(","))
    os.makedirs(args.dir, exist_ok=True)
    if "text" in parts:
        write_text(os.path.join(args.dir, "text.txt"), random.Random(1), 24 * MIB * args.scale)
    if "mixed" in parts:
        write_mixed(os.path.join(args.dir, "mixed.bin"), random.Random(2),
                    (args.mixed_mib or 12 * args.scale) * MIB)
    if "random" in parts:
        write_random(os.path.join(args.dir, "random.bin"), random.Random(3), 16 * MIB * args.scale)
    if "tree" in parts:
        os.makedirs(os.path.join(args.dir, "tree"), exist_ok=True)
        write_tree(os.path.join(args.dir, "tree"), random.Random(4), args.tree_files or 12000 * args.scale,
                   args.spread_times)


if __name__ == "__main__":
    main()
