#!/usr/bin/env python3
"""Makes a tree of large files, as a photo collection: originals of 2 to 20 MiB, about a third
of all files copies of them under other names in other folders, and near-twins: files of an
original's size with the same bytes but for a few near their end, so that only reading a file
to its end tells them apart.

Prints what it made; --manifest writes the same as JSON (keep it outside the tree).
"""

import argparse
import json
import os
import random
import sys
import time

MIB = 1024 * 1024
FOLDERS = ["DCIM/100CAMERA", "DCIM/101CAMERA", "Pictures/Holiday", "Pictures/Imported",
           "Backup/phone", "Backup/old laptop/Photos"]


def parse_arguments():
    parser = argparse.ArgumentParser(description="Make a tree of large files below ROOT (ROOT "
                                                 "must not exist or be empty).")
    parser.add_argument("root")
    parser.add_argument("--total-mib", type=int, default=2560,
                        help="about how many MiB to write (default 2560)")
    parser.add_argument("--copy-share", type=float, default=0.6,
                        help="share of originals that get a renamed copy (default 0.6)")
    parser.add_argument("--twin-share", type=float, default=0.2,
                        help="share of originals that get a near-twin (default 0.2)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--manifest", help="write the counts as JSON to this file")
    return parser.parse_args()


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "xb") as out:
        out.write(data)


def main():
    arguments = parse_arguments()
    root = os.path.abspath(arguments.root)
    if os.path.exists(root) and (not os.path.isdir(root) or os.listdir(root)):
        sys.exit(f"make_photo_tree: {root} exists and is not an empty folder")
    started = time.monotonic()
    rng = random.Random(arguments.seed)
    written = 0
    counts = {"originals": 0, "renamed_copies": 0, "near_twins": 0}
    number = 0
    while written < arguments.total_mib * MIB:
        number += 1
        size = rng.randrange(2 * MIB, 20 * MIB + 1)
        data = rng.randbytes(size)
        home = rng.choice(FOLDERS)
        write_file(os.path.join(root, home, f"IMG_{number:04d}.jpg"), data)
        counts["originals"] += 1
        written += size
        if rng.random() < arguments.copy_share:
            other = rng.choice([f for f in FOLDERS if f != home])
            name = rng.choice([f"IMG_{number:04d} (1).jpg", f"Photo {number}.jpg",
                               f"{number:08d}.JPG"])
            write_file(os.path.join(root, other, name), data)
            counts["renamed_copies"] += 1
            written += size
        if rng.random() < arguments.twin_share:
            twin = bytearray(data)
            twin[size - rng.randrange(1, 4097)] ^= 0xFF
            write_file(os.path.join(root, rng.choice(FOLDERS), f"IMG_{number:04d}_edited.jpg"),
                       bytes(twin))
            counts["near_twins"] += 1
            written += size
    counts["files"] = sum(counts.values())
    counts["duplicate_groups"] = counts["renamed_copies"]
    counts["bytes"] = written
    counts["seed"] = arguments.seed
    counts["seconds"] = round(time.monotonic() - started, 1)
    for key, value in counts.items():
        print(f"{key}: {value}")
    if arguments.manifest:
        with open(arguments.manifest, "w", encoding="utf-8") as out:
            json.dump(counts, out, indent=2)
            out.write("\n")


if __name__ == "__main__":
    main()
