#!/usr/bin/env python3
"""Makes a tree of NFILES files that all share one name and one size and their first 64 KiB, and
differ only after it: N folders, each with one data.bin of 69,540 bytes. Backups of logs, save
files and disk-image chunks look like this. Every --pair-every'th file is a copy of the file
--pair-every / 2 before it, so the tree holds a few duplicate pairs among many near-copies.

Prints what it made; --manifest writes the counts as JSON for run_bench.py (keep it outside the
tree).
"""

import argparse
import json
import os
import random
import sys

FILE_NAME = "data.bin"
FILE_SIZE = 69_540
HEAD_SIZE = 65_536


def parse_arguments():
    parser = argparse.ArgumentParser(
        description="Make NFILES same-named files below ROOT (ROOT must not exist or be empty).")
    parser.add_argument("root")
    parser.add_argument("nfiles", type=int)
    parser.add_argument("--pair-every", type=int, default=100,
                        help="every this many files, one is a copy of an earlier one "
                             "(default 100; 0 for none)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--manifest", help="write the counts as JSON to this file")
    arguments = parser.parse_args()
    if arguments.nfiles < 1:
        parser.error("NFILES must be at least 1")
    if arguments.pair_every < 0 or arguments.pair_every == 1:
        parser.error("--pair-every must be 0 or at least 2")
    return arguments


def content_numbers(count, pair_every):
    """Which content each file gets: its own number, or for a copy the number it copies."""
    numbers = list(range(count))
    if pair_every:
        for index in range(pair_every - 1, count, pair_every):
            numbers[index] = index - pair_every // 2
    return numbers


def main():
    arguments = parse_arguments()
    root = arguments.root
    if os.path.exists(root) and os.listdir(root):
        sys.exit(f"{root} exists and is not empty")
    os.makedirs(root, exist_ok=True)

    head = random.Random(arguments.seed).randbytes(HEAD_SIZE)
    numbers = content_numbers(arguments.nfiles, arguments.pair_every)
    width = len(str(arguments.nfiles - 1))
    for index, number in enumerate(numbers):
        folder = os.path.join(root, f"d{index:0{width}d}")
        os.mkdir(folder)
        tail = random.Random(f"{arguments.seed}-{number}").randbytes(FILE_SIZE - HEAD_SIZE)
        with open(os.path.join(folder, FILE_NAME), "wb") as out:
            out.write(head)
            out.write(tail)

    pairs = sum(1 for index, number in enumerate(numbers) if number != index)
    counts = {"files": arguments.nfiles, "duplicate_groups": pairs, "files_in_groups": 2 * pairs}
    print(f"{arguments.nfiles} files named {FILE_NAME} of {FILE_SIZE} bytes below {root}, "
          f"equal in their first {HEAD_SIZE} bytes; {pairs} duplicate pairs")
    if arguments.manifest:
        with open(arguments.manifest, "w") as out:
            json.dump(counts, out, indent=2)


if __name__ == "__main__":
    main()
