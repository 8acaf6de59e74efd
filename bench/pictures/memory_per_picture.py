#!/usr/bin/env python3
"""How much memory corvane-scan --similar-pictures takes per picture: its peak on the pictures
bench set less its peak on an empty folder, divided by the number of pictures.

Each scan starts with an empty print store. The main process's peak (VmHWM) is read from /proc
while it runs, apart from its decoder helpers (any child processes), whose summed resident size
is sampled too and shown beside it: the per-picture figure is the main process's.

  memory_per_picture.py --set DIR [--corvane PATH] [--likeness high]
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


def status_kib(pid, field):
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as stream:
            for line in stream:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def descendants(pid):
    children = []
    try:
        with open(f"/proc/{pid}/task/{pid}/children", encoding="utf-8") as stream:
            children = [int(child) for child in stream.read().split()]
    except FileNotFoundError:
        return []
    found = list(children)
    for child in children:
        found += descendants(child)
    return found


def measure(command, environment):
    """Peak VmHWM of the process and the peak summed RSS of its descendants, in KiB."""
    with open(os.devnull, "wb") as sink:
        process = subprocess.Popen(command, stdout=sink, stderr=sink, env=environment)
        main_peak = helpers_peak = 0
        while process.poll() is None:
            main_peak = max(main_peak, status_kib(process.pid, "VmHWM"))
            helpers_peak = max(helpers_peak, sum(status_kib(child, "VmRSS")
                                                 for child in descendants(process.pid)))
            time.sleep(0.01)
    return {"main_peak_kib": main_peak, "helpers_peak_kib": helpers_peak,
            "exit": process.returncode}


def count_files(root):
    return sum(len(files) for _, _, files in os.walk(root))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--set", required=True, help="the folder make_picture_set.py filled")
    parser.add_argument("--corvane", help="corvane-scan (default: build-bench's, else PATH's)")
    parser.add_argument("--likeness", default="high")
    arguments = parser.parse_args()
    corvane = arguments.corvane or os.path.join(HERE, "..", "..", "build-bench", "corvane-scan")
    if not os.path.exists(corvane):
        corvane = shutil.which("corvane-scan")
    if not corvane:
        sys.exit("corvane-scan not found: pass --corvane")
    root = os.path.join(os.path.abspath(arguments.set), "pictures")
    pictures = count_files(root)
    figures = {}
    with tempfile.TemporaryDirectory(prefix="picture-memory-") as scratch:
        empty = os.path.join(scratch, "empty")
        os.mkdir(empty)
        for label, folder in (("empty", empty), ("set", root)):
            home = os.path.join(scratch, label)
            environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(home, "cache"),
                               XDG_STATE_HOME=os.path.join(home, "state"))
            figures[label] = measure([corvane, "--similar-pictures", "--likeness",
                                      arguments.likeness, folder], environment)
    above = figures["set"]["main_peak_kib"] - figures["empty"]["main_peak_kib"]
    figures["pictures"] = pictures
    figures["bytes_per_picture"] = above * 1024 / pictures if pictures else 0
    print(json.dumps(figures, indent=1))
    print(f"{pictures} pictures: main process {figures['empty']['main_peak_kib']} KiB empty, "
          f"{figures['set']['main_peak_kib']} KiB on the set: "
          f"{figures['bytes_per_picture']:.0f} bytes a picture above an empty start; decoder "
          f"helpers at most {figures['set']['helpers_peak_kib']} KiB together")


if __name__ == "__main__":
    main()
