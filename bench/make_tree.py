#!/usr/bin/env python3
"""Makes a tree of files for benchmarking duplicate finders, with known shares of duplicates and
of same-named different files.

Every file is one of three kinds:
  original   a name of its own and content of its own;
  duplicate  a copy of an original in another folder: same name (some with other letter case,
             --rename-share of them under a name of their own), same size, same content; an
             original may get several copies;
  variant    the name of an original in another folder but not its content: either the same size
             with one byte changed, or another size. Each original gets at most one variant, so a
             variant never equals another file of its name.
Contents embed the file's number, so two originals never share content unless they are tiny.
Folders hold 10 to 30 files each and nest a few levels deep.

Prints what it made, including the number of duplicate groups a name-size-content search must
report; --manifest writes the same as JSON (keep it outside the tree).
"""

import argparse
import json
import os
import random
import sys
import time

POOL_SIZE = 4 * 1024 * 1024
EXTENSIONS = [".txt", ".dat", ".bin", ".c", ".h", ".py", ".png", ".jpg", ".so", ".html",
              ".xml", ".json", ".log", ".cfg", ".exe", ".dll", ".md", ""]
STEMS = ["data", "report", "Image", "libfoo", "config", "index", "readme", "module", "Photo",
         "notes", "setup", "test", "util", "main", "Cache", "page"]
FOLDER_STEMS = ["src", "lib", "share", "doc", "img", "bin", "etc", "data", "cache", "misc", "res",
                "include", "pkg", "tmp", "var", "opt"]


def parse_arguments():
    parser = argparse.ArgumentParser(
        description="Make a benchmark tree of NFILES files below ROOT (ROOT must not exist or "
                    "be empty).")
    parser.add_argument("root")
    parser.add_argument("nfiles", type=int)
    parser.add_argument("--dup-share", type=float, default=0.1,
                        help="share of files that are copies of an original (default 0.1)")
    parser.add_argument("--same-name-share", type=float, default=0.1,
                        help="share of files that have an original's name but not its content "
                             "(default 0.1)")
    parser.add_argument("--same-size-share", type=float, default=0.5,
                        help="share of those same-named files that also have the original's "
                             "size (default 0.5)")
    parser.add_argument("--case-share", type=float, default=0.1,
                        help="share of copies whose name differs in letter case (default 0.1)")
    parser.add_argument("--rename-share", type=float, default=0.0,
                        help="share of copies under a name of their own, as 'name (N).ext' "
                             "(default 0)")
    parser.add_argument("--large-share", type=float, default=0.001,
                        help="share of files of 64 KiB to 1 MiB; the rest are 0 B to 4 KiB "
                             "(default 0.001)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--manifest", help="write the counts as JSON to this file")
    arguments = parser.parse_args()
    if arguments.nfiles < 1:
        parser.error("NFILES must be at least 1")
    for share in ("dup_share", "same_name_share", "same_size_share", "case_share", "rename_share",
                  "large_share"):
        value = getattr(arguments, share)
        if not 0.0 <= value <= 1.0:
            parser.error(f"--{share.replace('_', '-')} must lie between 0 and 1")
    if arguments.dup_share + arguments.same_name_share >= 1.0:
        parser.error("--dup-share and --same-name-share must leave room for originals")
    return arguments


def random_size(rng, large_share):
    if rng.random() < large_share:
        return int(2 ** rng.uniform(16, 20))
    if rng.random() < 0.05:
        return 0
    return int(2 ** rng.uniform(0, 12))  # 1 B .. 4 KiB, most of them small


class Content:
    """Deterministic content from a shared random pool: cheap to make, cheap to repeat."""

    def __init__(self, rng):
        self.pool = rng.randbytes(POOL_SIZE)

    def of(self, number, size):
        if size == 0:
            return b""
        offset = (number * 7919) % (POOL_SIZE - size)
        tag = number.to_bytes(8, "little")
        if size <= 8:
            return tag[:size]
        return tag + self.pool[offset + 8:offset + size]


def plan_files(arguments, rng):
    """Returns a list of (name, size, content_number, flip_last_byte) and the expected counts."""
    total = arguments.nfiles
    duplicates = round(total * arguments.dup_share)
    variants = round(total * arguments.same_name_share)
    originals = total - duplicates - variants
    variants = min(variants, originals)
    originals = total - duplicates - variants

    files = []
    for number in range(originals):
        stem = rng.choice(STEMS)
        name = f"{stem}_{number:07d}{rng.choice(EXTENSIONS)}"
        files.append((name, random_size(rng, arguments.large_share), number, False))

    copies_of = [0] * originals  # copies under the original's name, letter case aside
    renamed = 0
    for _ in range(duplicates):
        # Half of the copies go to a small set of originals, so some groups hold many copies.
        if rng.random() < 0.5:
            source = rng.randrange(max(1, originals // 50))
        else:
            source = rng.randrange(originals)
        name, size, number, _ = files[source]
        # The random draw is made only when asked for, so that a tree without renamed copies
        # stays the same for a seed.
        if arguments.rename_share > 0 and rng.random() < arguments.rename_share:
            renamed += 1
            stem, dot, extension = name.rpartition(".")
            name = f"{stem} ({renamed}).{extension}" if dot else f"{name} ({renamed})"
            files.append((name, size, number, False))
            continue
        copies_of[source] += 1
        if rng.random() < arguments.case_share:
            name = name.upper() if name != name.upper() else name.lower()
        files.append((name, size, number, False))

    same_size_variants = 0
    for source in rng.sample(range(originals), variants):
        name, size, number, _ = files[source]
        if size > 0 and rng.random() < arguments.same_size_share:
            files.append((name, size, number, True))
            same_size_variants += 1
        else:
            other = random_size(rng, arguments.large_share)
            if other == size:
                other = size + 1
            files.append((name, other, originals + len(files), False))

    groups = sum(1 for count in copies_of if count > 0)
    expected = {
        "files": total,
        "originals": originals,
        "duplicates": duplicates,
        "renamed_duplicates": renamed,
        "same_name_same_size": same_size_variants,
        "same_name_other_size": variants - same_size_variants,
        "duplicate_groups": groups,
        "files_in_groups": groups + duplicates - renamed,
        "largest_group": 1 + max(copies_of, default=0),
    }
    return files, expected


def folder_file_counts(total, rng):
    counts = []
    while total > 0:
        count = min(total, rng.randint(10, 30))
        counts.append(count)
        total -= count
    return counts


def folder_paths(count, rng):
    """Relative paths of `count` folders, the first being the root itself, a few levels deep."""
    paths = [""]
    frontier = 0
    serial = 0
    while len(paths) < count:
        parent = paths[frontier]
        frontier += 1
        for _ in range(rng.randint(3, 12)):
            if len(paths) == count:
                break
            serial += 1
            name = f"{rng.choice(FOLDER_STEMS)}{serial}"
            paths.append(f"{parent}/{name}" if parent else name)
    return paths


def place_files(files, counts, rng):
    """Deals the shuffled files into folders so that no folder holds two files of one name."""
    order = list(range(len(files)))
    rng.shuffle(order)
    folders = [[] for _ in counts]
    names_in = [set() for _ in counts]
    waiting = []
    position = 0
    for folder, count in enumerate(counts):
        for _ in range(count):
            # Take a waiting file first if it fits here, else the next one from the deck.
            index = None
            for slot, candidate in enumerate(waiting):
                if files[candidate][0].lower() not in names_in[folder]:
                    index = waiting.pop(slot)
                    break
            while index is None and position < len(order):
                candidate = order[position]
                position += 1
                if files[candidate][0].lower() in names_in[folder]:
                    waiting.append(candidate)
                else:
                    index = candidate
            if index is None:
                break
            folders[folder].append(index)
            names_in[folder].add(files[index][0].lower())
    for index in waiting:  # rare: files that clashed until the end get folders of their own
        folders.append([index])
    return folders


def write_tree(root, files, folders, paths, content):
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_CLOEXEC", 0)
    for folder_index, members in enumerate(folders):
        relative = paths[folder_index]
        folder = os.path.join(root, relative) if relative else root
        os.makedirs(folder, exist_ok=True)
        folder_fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            for index in members:
                name, size, number, flip = files[index]
                data = content.of(number, size)
                if flip:
                    data = data[:-1] + bytes([data[-1] ^ 0xFF])
                fd = os.open(name, flags, 0o644, dir_fd=folder_fd)
                try:
                    view = memoryview(data)
                    while view:
                        written = os.write(fd, view)
                        view = view[written:]
                finally:
                    os.close(fd)
        finally:
            os.close(folder_fd)


def main():
    arguments = parse_arguments()
    root = os.path.abspath(arguments.root)
    if os.path.exists(root) and (not os.path.isdir(root) or os.listdir(root)):
        sys.exit(f"make_tree: {root} exists and is not an empty folder")
    if arguments.manifest and os.path.abspath(arguments.manifest).startswith(root + os.sep):
        sys.exit("make_tree: put the manifest outside the tree, or it becomes part of the scan")

    started = time.monotonic()
    rng = random.Random(arguments.seed)
    content = Content(rng)
    files, expected = plan_files(arguments, rng)
    counts = folder_file_counts(len(files), rng)
    folders = place_files(files, counts, rng)
    paths = folder_paths(len(folders), rng)
    os.makedirs(root, exist_ok=True)
    write_tree(root, files, folders, paths, content)

    expected["folders"] = len(folders)
    expected["bytes"] = sum(size for _, size, _, _ in files)
    expected["seed"] = arguments.seed
    expected["seconds"] = round(time.monotonic() - started, 1)
    for key, value in expected.items():
        print(f"{key}: {value}")
    if arguments.manifest:
        with open(arguments.manifest, "w", encoding="utf-8") as out:
            json.dump(expected, out, indent=2)
            out.write("\n")


if __name__ == "__main__":
    main()
