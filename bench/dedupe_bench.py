#!/usr/bin/env python3
"""Times corvane-scan --dedupe against jdupes -B and duperemove -d on a loop-mounted XFS.

Needs root, mkfs.xfs, and Debian's jdupes and duperemove. Each run makes a new XFS (reflink on) in
an image file, mounts it through a loop device, writes the tree afresh, then times one tool on it
and measures the space it freed from the file system's free blocks before and after (df, after a
sync). Two cases:

  small   GROUPS groups of two copies of SMALL bytes each, a/N.dat and b/N.dat (one name for
          both copies, so that corvane-scan's default pairing by name finds what jdupes finds)
  large   6 groups of two copies of 256 MiB

Tools, all over the same tree:

  corvane  corvane-scan ROOT --keep first --dedupe --yes
  jdupes   jdupes -B -r ROOT
  duperemove  duperemove -d -r ROOT   (the large case only, as it hashes blocks, not files)

Prints each run's time (and its CPU time, which a pause of the tool leaves out) and bytes freed,
the least time of each tool, and the ratios to corvane.

  bench/dedupe_bench.py --corvane build/corvane-scan --runs 3
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MIB = 1 << 20


def free_bytes(mount: Path) -> int:
    subprocess.run(["sync", "-f", str(mount)], check=True)
    stats = os.statvfs(mount)
    return stats.f_bavail * stats.f_frsize


def write_small(root: Path, groups: int, size: int) -> None:
    for folder in ("a", "b"):
        (root / folder).mkdir(parents=True)
    for index in range(groups):
        content = index.to_bytes(8, "little") * (size // 8)
        for folder in ("a", "b"):
            (root / folder / f"{index}.dat").write_bytes(content)


def write_large(root: Path, groups: int, size: int) -> None:
    for folder in ("a", "b"):
        (root / folder).mkdir(parents=True)
    for index in range(groups):
        first = root / "a" / f"big{index}.bin"
        with open(first, "wb") as out:
            block = os.urandom(MIB)
            for _ in range(size // MIB):
                out.write(block)
                block = block[1:] + block[:1]  # no two MiB alike
        # Copied byte for byte, not cloned: the copy has blocks of its own.
        subprocess.run(["cp", "--reflink=never", str(first), str(root / "b" / first.name)],
                       check=True)


class Xfs:
    """A new XFS in an image under `work`, mounted while the block lasts."""

    def __init__(self, work: Path, size_mib: int):
        self.image = work / "xfs.img"
        self.mount = work / "mnt"
        self.size_mib = size_mib

    def __enter__(self) -> Path:
        self.mount.mkdir(exist_ok=True)
        with open(self.image, "wb") as image:
            image.truncate(self.size_mib * MIB)
        subprocess.run(["mkfs.xfs", "-q", "-f", "-m", "reflink=1", str(self.image)], check=True)
        subprocess.run(["mount", "-o", "loop", str(self.image), str(self.mount)], check=True)
        return self.mount

    def __exit__(self, *_):
        subprocess.run(["umount", str(self.mount)], check=False)
        self.image.unlink(missing_ok=True)


def children_cpu() -> float:
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_once(work: Path, size_mib: int, write, command) -> tuple[float, float, int]:
    with Xfs(work, size_mib) as mount:
        root = mount / "tree"
        write(root)
        subprocess.run(["sync"], check=True)
        subprocess.run(["sh", "-c", "echo 3 > /proc/sys/vm/drop_caches"], check=False)
        before = free_bytes(mount)
        start = time.perf_counter()
        cpu = children_cpu()
        done = subprocess.run(command(root), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              check=False)
        spent = time.perf_counter() - start
        cpu = children_cpu() - cpu
        if done.returncode not in (0,):
            sys.stderr.write(done.stderr.decode(errors="replace")[-2000:])
        return spent, cpu, free_bytes(mount) - before


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corvane", default="build/corvane-scan")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--groups", type=int, default=10000)
    parser.add_argument("--small", type=int, default=16384, help="bytes of each small copy")
    parser.add_argument("--large-mib", type=int, default=256)
    parser.add_argument("--large-groups", type=int, default=6)
    parser.add_argument("--work", type=Path, default=None)
    parser.add_argument("--case", choices=["small", "large", "both"], default="both")
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("dedupe_bench.py: needs root to mount the XFS image", file=sys.stderr)
        return 2
    corvane = str(Path(args.corvane).resolve())
    work = args.work or Path(tempfile.mkdtemp(prefix="dedupe-bench-"))
    work.mkdir(parents=True, exist_ok=True)

    small_bytes = 2 * args.groups * args.small
    large_bytes = 2 * args.large_groups * args.large_mib * MIB
    cases = [
        ("small", small_bytes * 2 // MIB + 400,
         lambda root: write_small(root, args.groups, args.small),
         {"corvane": lambda r: [corvane, str(r), "--keep", "first", "--dedupe", "--yes"],
          "jdupes": lambda r: ["jdupes", "-B", "-r", "-q", str(r)]}),
        ("large", large_bytes * 3 // 2 // MIB + 400,
         lambda root: write_large(root, args.large_groups, args.large_mib * MIB),
         {"corvane": lambda r: [corvane, str(r), "--keep", "first", "--dedupe", "--yes"],
          "jdupes": lambda r: ["jdupes", "-B", "-r", "-q", str(r)],
          "duperemove": lambda r: ["duperemove", "-d", "-r", "-q", str(r)]}),
    ]
    for name, size_mib, write, tools in cases:
        if args.case not in (name, "both"):
            continue
        least = {}
        for tool, command in tools.items():
            times = []
            for run in range(args.runs):
                spent, cpu, freed = run_once(work, size_mib, write, command)
                times.append(spent)
                print(f"{name:6} {tool:11} run {run + 1}: {spent:8.3f} s ({cpu:.3f} s CPU), "
                      f"freed {freed} bytes", flush=True)
            least[tool] = min(times)
            print(f"{name:6} {tool:11} least {least[tool]:.3f} s, "
                  f"median {statistics.median(times):.3f} s", flush=True)
        for tool, spent in least.items():
            if tool != "corvane":
                print(f"{name:6} corvane/{tool}: {least['corvane'] / spent:.2f}x", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
