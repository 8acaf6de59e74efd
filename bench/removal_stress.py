#!/usr/bin/env python3
"""Runs corvane-scan's clean-up while a swapper process keeps exchanging the copies it acts on
with unique files of the same size, and counts what was lost: unique files gone (deleted, replaced
by a hard link or moved to the trash) and groups left without any copy. Both must be 0.

The tree is GROUPS groups of two copies (make_copies_tree.py: ROOT/copy0 holds the copies that
stay, ROOT/copy1 those acted on) and one unique file per group in ROOT/unique, each 16 bytes like
the copies. The swapper exchanges a random copy of ROOT/copy1 with a unique file in one
renameat2(RENAME_EXCHANGE), waits a moment and exchanges them back, over and over, from before
the scan to the end of the clean-up; --swappers such processes run at once.

  bench/removal_stress.py --groups 10000 --runs 3 --work /tmp/removal-stress
  bench/removal_stress.py --corvane build/corvane-scan --actions delete trash link
"""

import argparse
import ctypes
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import time
from pathlib import Path

RENAME_EXCHANGE = 2
FILES_PER_FOLDER = 1000  # as make_copies_tree.py lays them out


def unique_content(group: int) -> bytes:
    return f"u{group:015d}".encode()


def copy_path(root: Path, group: int) -> Path:
    return root / "copy1" / f"folder{group // FILES_PER_FOLDER}" / f"file{group}.dat"


def swapper(root: str, groups: int, stop) -> None:
    libc = ctypes.CDLL(None, use_errno=True)
    renameat2 = libc.renameat2
    renameat2.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                          ctypes.c_uint]
    at_cwd = -100
    base = Path(root)

    def exchange(one: bytes, other: bytes) -> bool:
        return renameat2(at_cwd, one, at_cwd, other, RENAME_EXCHANGE) == 0

    while not stop.is_set():
        group = random.randrange(groups)
        unique = bytes(base / "unique" / f"unique{group}.dat")
        copy = bytes(copy_path(base, group))
        if not exchange(unique, copy):
            continue  # the copy is gone, or set aside by the clean-up for a moment
        time.sleep(random.choice((0, 0, 0.0001, 0.001)))
        # Back, however long the copy's name is away: the unique file must end in its own place.
        while not exchange(unique, copy):
            if stop.is_set() and not os.path.lexists(copy):
                return
            time.sleep(0.0001)


def make_template(template: Path, groups: int) -> None:
    if template.exists():
        return
    here = Path(__file__).resolve().parent
    subprocess.run([sys.executable, str(here / "make_copies_tree.py"), str(template), str(groups),
                    "2"], check=True, stdout=subprocess.DEVNULL)
    (template / "unique").mkdir()
    for group in range(groups):
        (template / "unique" / f"unique{group}.dat").write_bytes(unique_content(group))


def contents_in(folder: Path, skip: Path) -> dict:
    found = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        if Path(dirpath) == skip:
            dirnames[:] = []
            continue
        for name in filenames:
            path = Path(dirpath) / name
            if path.is_file() and not path.is_symlink():
                found.setdefault(path.read_bytes(), []).append(path)
    return found


def run_once(corvane: str, template: Path, tree: Path, groups: int, action: str,
             swappers: int) -> tuple:
    if tree.exists():
        shutil.rmtree(tree)
    subprocess.run(["cp", "-a", str(template), str(tree)], check=True)
    data = tree / "data"
    env = dict(os.environ, XDG_DATA_HOME=str(data))
    stop = multiprocessing.Event()
    workers = [multiprocessing.Process(target=swapper, args=(str(tree), groups, stop))
               for _ in range(swappers)]
    for worker in workers:
        worker.start()
    time.sleep(0.2)
    result = subprocess.run([corvane, "--keep", "first", f"--{action}", "--yes",
                             "--format", "null", str(tree / "copy0"), str(tree / "copy1")],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            check=False)
    stop.set()
    for worker in workers:
        worker.join()
    found = contents_in(tree, data)
    unique_lost = sum(1 for g in range(groups) if unique_content(g) not in found)
    groups_lost = sum(1 for g in range(groups) if f"{g:016d}".encode() not in found)
    done = 0
    for line in result.stderr.decode(errors="replace").splitlines():
        if line.startswith("Copies Done: "):
            done = int(line.split(": ")[1])
    return unique_lost, groups_lost, done


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--groups", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", type=Path, default=Path("/tmp/removal-stress"))
    parser.add_argument("--corvane", default=None, help="corvane-scan to try")
    parser.add_argument("--swappers", type=int, default=2, help="swapper processes")
    parser.add_argument("--actions", nargs="+", default=["delete", "trash", "link"],
                        choices=["delete", "trash", "link"])
    args = parser.parse_args()
    corvane = args.corvane or str(Path(__file__).resolve().parent.parent / "build" /
                                  "corvane-scan")
    args.work.mkdir(parents=True, exist_ok=True)
    template = args.work / f"template-{args.groups}"
    make_template(template, args.groups)
    tree = args.work / "tree"
    total_lost = 0
    for action in args.actions:
        for run in range(1, args.runs + 1):
            unique_lost, groups_lost, done = run_once(corvane, template, tree, args.groups,
                                                      action, args.swappers)
            total_lost += unique_lost + groups_lost
            print(f"{action} run {run}: copies done {done}, unique files lost {unique_lost}, "
                  f"groups left without a copy {groups_lost}", flush=True)
    shutil.rmtree(tree, ignore_errors=True)
    print(f"total lost: {total_lost}")
    return 1 if total_lost else 0


if __name__ == "__main__":
    sys.exit(main())
