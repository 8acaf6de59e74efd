#!/usr/bin/env python3
"""Checks corvane-scan --folders on a home folder with two backups of a photo tree.

Makes HOME/Photos with make_photo_tree.py, copies it whole to HOME/Backups/2023/Photos, and
copies all but the last of its top folders to HOME/Backups/usb-stick/NAME-old. Then every
backup folder must be reported once, at its top, against its original:
  {Photos, Backups/2023/Photos}, and {Photos/NAME, Backups/usb-stick/NAME-old} for each NAME
copied, and no other folder ("false folders"). Runs the name rule and --any-name. Prints what
it found and exits 1 when a set is missing or a false folder is shown.

  bench/folder_copies_bench.py [--work DIR] [--total-mib 200] [--corvane build/corvane-scan]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", help="an empty folder to build in (default: a temporary one, "
                                       "removed afterwards)")
    parser.add_argument("--total-mib", type=int, default=200,
                        help="size of the photo tree before its copies (default 200)")
    parser.add_argument("--corvane", default=os.path.join(HERE, "..", "build", "corvane-scan"))
    parser.add_argument("--seed", type=int, default=1)
    return parser.parse_args()


def make_home(home, total_mib, seed):
    photos = os.path.join(home, "Photos")
    subprocess.run([sys.executable, os.path.join(HERE, "make_photo_tree.py"), photos,
                    "--total-mib", str(total_mib), "--seed", str(seed)],
                   check=True, stdout=subprocess.DEVNULL)
    os.makedirs(os.path.join(home, "Documents"))
    with open(os.path.join(home, "Documents", "notes.txt"), "w", encoding="utf-8") as notes:
        notes.write("a file of its own\n")
    shutil.copytree(photos, os.path.join(home, "Backups", "2023", "Photos"))
    tops = sorted(name for name in os.listdir(photos)
                  if os.path.isdir(os.path.join(photos, name)))
    copied = tops[:-1] if len(tops) > 1 else tops
    expected = {frozenset({"Photos", "Backups/2023/Photos"})}
    for name in copied:
        shutil.copytree(os.path.join(photos, name),
                        os.path.join(home, "Backups", "usb-stick", name + "-old"))
        expected.add(frozenset({"Photos/" + name, "Backups/usb-stick/" + name + "-old"}))
    return expected


def found_sets(corvane, home, any_name):
    command = [corvane, "--no-store", "--folders", "--format", "json", home]
    if any_name:
        command.insert(1, "--any-name")
    started = time.monotonic()
    run = subprocess.run(command, check=False, capture_output=True)
    seconds = time.monotonic() - started
    if run.returncode != 0:
        sys.exit(f"folder_copies_bench: {' '.join(command)} failed: {run.stderr.decode()}")
    sets = []
    for entry in json.loads(run.stdout)["sets"]:
        sets.append(frozenset(os.path.relpath(folder["path"], home)
                              for folder in entry["folders"]))
    return sets, seconds, " ".join(command)


def main():
    arguments = parse_arguments()
    work = arguments.work or tempfile.mkdtemp(prefix="corvane-folders-")
    home = os.path.join(os.path.abspath(work), "home")
    failed = False
    try:
        expected = make_home(home, arguments.total_mib, arguments.seed)
        expected_folders = set().union(*expected)
        for any_name in (False, True):
            sets, seconds, command = found_sets(arguments.corvane, home, any_name)
            shown = [folder for found in sets for folder in found]
            false_folders = sorted(set(shown) - expected_folders)
            missing = [sorted(s) for s in expected if s not in sets]
            twice = sorted({folder for folder in shown if shown.count(folder) > 1})
            print(f"$ {command}")
            print(f"  sets: {len(sets)} (expected {len(expected)}), missing: {len(missing)}, "
                  f"false folders: {len(false_folders)}, folders shown twice: {len(twice)}, "
                  f"{seconds:.2f} s")
            for found in sorted(sorted(s) for s in sets):
                print("   ", " = ".join(found))
            for what, items in (("missing", missing), ("false", false_folders),
                                ("twice", twice)):
                for item in items:
                    print(f"  {what}: {item}")
            failed = failed or bool(missing or false_folders or twice)
    finally:
        if not arguments.work:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
