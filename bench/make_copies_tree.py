#!/usr/bin/env python3
"""Makes a tree of GROUPS duplicate groups of COPIES copies each, for timing a clean-up: copy k of
group g is ROOT/copyK/folderF/fileG.dat, where folderF holds 1000 files; every group has content
of its own (its number, 16 bytes), so a scan finds exactly GROUPS groups.

    make_copies_tree.py ROOT GROUPS COPIES      e.g. 100000 2, or 50000 3
"""

import os
import sys

FILES_PER_FOLDER = 1000


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    root, groups, copies = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    if groups < 1 or copies < 2:
        sys.exit("GROUPS must be at least 1 and COPIES at least 2")
    if os.path.exists(root) and os.listdir(root):
        sys.exit(f"{root} is not empty")
    for copy in range(copies):
        for group in range(groups):
            folder = os.path.join(root, f"copy{copy}", f"folder{group // FILES_PER_FOLDER}")
            if group % FILES_PER_FOLDER == 0:
                os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, f"file{group}.dat"), "wb") as file:
                file.write(f"{group:016d}".encode())
    print(f"{groups} groups of {copies} copies, {groups * (copies - 1)} copies to clean up")


if __name__ == "__main__":
    main()
