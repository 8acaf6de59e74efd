#!/usr/bin/env python3
"""Times corvane-scan's clean-up against xargs -0 rm on the same copies.

Makes a tree of PAIRS pairs of copies with make_copies_tree.py (1000 files to a folder), then, for
each round and on a fresh copy of the tree each time:

  scan     corvane-scan ROOT                                    (the scan alone)
  delete   corvane-scan ROOT --keep first --delete --yes        (scan + delete)
  trash    corvane-scan ROOT --keep first --trash --yes         (scan + move to a trash folder)
  rm       xargs -0 rm -f on the list of the copies --delete takes, as corvane-scan --format null
           wrote it
  stored   with --stored: delete as above, but on groups that came from the print store (a scan
           that reads them first, untimed), so that each copy's bytes are compared before it goes

The clean-up's own time is the run's time less the scan's time of the same round. Prints the
least and the median of each, and the ratios delete/rm and trash/rm: first of the time that passed,
then of the processor time the runs took (user and system), which a busy machine disturbs less.
With --stored, also stored/delete: the removal of copies grouped by remembered prints against the
removal of copies this run compared.

  bench/cleanup_bench.py --pairs 100000 --runs 3 --work /tmp/cleanup-bench
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path


def processor_time() -> float:
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def timed(command, cpu: list, **kwargs) -> float:
    """The time the command took; the processor time it took goes to the end of `cpu`."""
    start, start_cpu = time.perf_counter(), processor_time()
    subprocess.run(command, check=False, **kwargs)
    cpu.append(processor_time() - start_cpu)
    return time.perf_counter() - start


def fresh_copy(template: Path, tree: Path) -> None:
    if tree.exists():
        shutil.rmtree(tree)
    subprocess.run(["cp", "-a", str(template), str(tree)], check=True)
    subprocess.run(["sync"], check=False)


def copies_to_go(scan: str, tree: Path) -> bytes:
    """The paths --keep first acts on: every path of a group but its first, NUL-ended."""
    listing = subprocess.run([scan, "--no-store", "--format", "null", str(tree)], check=False,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    out = bytearray()
    for group in listing.split(b"\0\0"):
        paths = [p for p in group.split(b"\0") if p]
        for path in paths[1:]:
            out += path + b"\0"
    return bytes(out)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pairs", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", type=Path, default=Path("/tmp/cleanup-bench"))
    parser.add_argument("--corvane", default=None, help="corvane-scan to time")
    parser.add_argument("--stored", action="store_true",
                        help="also time the removal of groups that came from the print store")
    args = parser.parse_args()

    here = Path(__file__).resolve().parent.parent
    scan = args.corvane or str(here / "build-bench" / "corvane-scan")
    if not os.access(scan, os.X_OK):
        scan = str(here / "build" / "corvane-scan")
    work = args.work
    template, tree, trash = work / "template", work / "tree", work / "data"
    devnull = subprocess.DEVNULL
    if not template.exists():
        print(f"making {args.pairs} pairs in {template}", file=sys.stderr)
        subprocess.run([sys.executable, str(here / "bench" / "make_copies_tree.py"),
                        str(template), str(args.pairs), "2"], check=True, stdout=devnull)
    env = dict(os.environ, XDG_DATA_HOME=str(trash))

    times = {"scan": [], "delete": [], "trash": [], "rm": []}
    if args.stored:
        times.update({"stored-scan": [], "stored": []})
    cpu = {key: [] for key in times}
    # Without the print store: each round's tree is new, so remembering would only add its writing
    # to the scan, which the clean-up's time is reckoned without.
    for round_number in range(args.runs):
        fresh_copy(template, tree)
        listed = copies_to_go(scan, tree)
        times["scan"].append(timed([scan, "--no-store", str(tree)], cpu["scan"], stdout=devnull, stderr=devnull))
        times["delete"].append(
            timed([scan, "--no-store", str(tree), "--keep", "first", "--delete", "--yes"], cpu["delete"],
                  stdout=devnull, stderr=devnull) - times["scan"][-1])
        cpu["delete"][-1] -= cpu["scan"][-1]

        fresh_copy(template, tree)
        shutil.rmtree(trash, ignore_errors=True)
        times["trash"].append(
            timed([scan, "--no-store", str(tree), "--keep", "first", "--trash", "--yes"], cpu["trash"],
                  stdout=devnull, stderr=devnull, env=env) - times["scan"][-1])
        cpu["trash"][-1] -= cpu["scan"][-1]

        if args.stored:
            # A print store of the bench's own; the first scan fills it, the next two take every
            # group from it.
            stored_env = dict(env, XDG_CACHE_HOME=str(work / "cache"))
            fresh_copy(template, tree)
            # The store keeps no print of a file changed in its last seconds: the copy settles.
            time.sleep(4)
            subprocess.run([scan, "--forget-store", str(tree)], check=False, env=stored_env,
                           stdout=devnull, stderr=devnull)
            times["stored-scan"].append(timed([scan, str(tree)], cpu["stored-scan"],
                                              stdout=devnull, stderr=devnull, env=stored_env))
            times["stored"].append(
                timed([scan, str(tree), "--keep", "first", "--delete", "--yes"], cpu["stored"],
                      stdout=devnull, stderr=devnull, env=stored_env) - times["stored-scan"][-1])
            cpu["stored"][-1] -= cpu["stored-scan"][-1]

        fresh_copy(template, tree)
        times["rm"].append(timed(["xargs", "-0", "rm", "-f"], cpu["rm"], input=listed))
        print(f"round {round_number + 1}: " +
              "  ".join(f"{k} {v[-1]:.2f}s" for k, v in times.items()), file=sys.stderr)

    print(f"{len(listed.split(chr(0).encode())) - 1} copies, {args.runs} rounds")
    for key, values in times.items():
        print(f"  {key:7s} least {min(values):6.2f} s   median {statistics.median(values):6.2f} s")
    for kind, figures in (("time", times), ("processor time", cpu)):
        for key in ("delete", "trash"):
            least = min(figures[key]) / min(figures["rm"])
            median = statistics.median(figures[key]) / statistics.median(figures["rm"])
            print(f"  {key}/rm ({kind}): least {least:.2f}x   median {median:.2f}x")
        if args.stored:
            least = min(figures["stored"]) / min(figures["delete"])
            median = statistics.median(figures["stored"]) / statistics.median(figures["delete"])
            print(f"  stored/delete ({kind}): least {least:.2f}x   median {median:.2f}x")
    shutil.rmtree(tree, ignore_errors=True)
    shutil.rmtree(trash, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
