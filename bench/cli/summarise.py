#!/usr/bin/env python3
"""Markdown table of the hyperfine results of compare_cli.sh and compare_large.sh.

Ratio = the peer's time / dorvane-cli's time: above 1 dorvane-cli is faster,
below 1 slower; once of the means and once of the fastest runs (on a machine
shared with other work the fastest run is the one least disturbed).
"""
import json
import os
import sys


def short(command):
    word = command.split()[0]
    # A pipe inside a Markdown table cell must be escaped.
    return "dorvane-cli" if word.endswith("dorvane-cli") else " \\| ".join(
        part.split()[0] for part in command.split("|"))


def seconds(result):
    """Mean ± standard deviation; milliseconds below one second."""
    mean, deviation = result["mean"], result["stddev"] or 0
    if mean < 1:
        return "%.1f ms ± %.1f" % (mean * 1000, deviation * 1000)
    return "%.3f s ± %.3f" % (mean, deviation)


def fastest(result):
    value = result["min"]
    return "%.1f ms" % (value * 1000) if value < 1 else "%.3f s" % value


def main(folder):
    sizes = {}
    sizes_file = os.path.join(folder, "sizes.txt")
    if os.path.exists(sizes_file):
        for line in open(sizes_file):
            key, value = line.split()
            sizes[key] = int(value)
    print("| Task | dorvane-cli | Peer | Peer time | Ratio (peer / ours) | Fastest runs | Ratio of fastest |")
    print("|---|---|---|---|---|---|---|")
    order = ["startup", "encrypt-zlib", "decrypt-zlib", "encrypt-mixed", "ppm-speed", "ppm-balanced", "shred-1", "shred-3",
             "split", "join", "search-ext", "search-all", "dupes", "dupes-crc32",
             "encrypt-1g", "decrypt-1g", "search-larger", "search-newer"]
    for name in order:
        path = os.path.join(folder, name + ".json")
        if not os.path.exists(path):
            continue
        results = json.load(open(path))["results"]
        ours = results[0]
        for peer in results[1:]:
            print("| %s | %s | %s | %s | %.2f | %s / %s | %.2f |" % (
                name, seconds(ours), short(peer["command"]), seconds(peer), peer["mean"] / ours["mean"],
                fastest(ours), fastest(peer), peer["min"] / ours["min"]))
    if sizes:
        print("\n| Output | Bytes |\n|---|---|")
        for key, value in sizes.items():
            print("| %s | %d |" % (key, value))


if __name__ == "__main__":
    main(sys.argv[1])
