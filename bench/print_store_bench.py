#!/usr/bin/env python3
"""Measures what the print store saves, side by side in one run: on a photo-like tree made by
make_photo_tree.py and on a system folder (/usr by default).

  - the second scan of an unchanged tree against the first (time, and bytes the scan read);
  - the first scan with the store (it writes) against --no-store;
  - a scan stopped at about half its bytes, then run again: the bytes the second run reads;
  - 10 % of the photo files edited, then a rescan: bytes read, and the groups against --no-store;
  - the store's size per file it remembers;
  - on /usr: the second any-name scan against a name-mode scan without the store.

Each scan runs with a cache folder of the benchmark's own (XDG_CACHE_HOME), never the user's.
Times are the best of --repeat runs, with the page cache warm. Bytes are the scan's own count
("Bytes Read: N"); the stopped run is stopped by SIGINT once /proc/PID/io shows it has read half.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corvane", default=os.path.join(HERE, "..", "build", "corvane-scan"))
    parser.add_argument("--photo-mib", type=int, default=1024,
                        help="MiB of the photo tree (default 1024)")
    parser.add_argument("--system", default="/usr", help="the system folder (default /usr)")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--work", help="folder for the tree and the store (default: a new one)")
    return parser.parse_args()


class Scanner:
    def __init__(self, corvane, cache):
        self.corvane = os.path.abspath(corvane)
        self.environment = dict(os.environ, XDG_CACHE_HOME=cache)
        self.store = os.path.join(cache, "Corvane", "prints.sqlite")

    def run(self, *arguments):
        """One scan: its seconds, its counts and its groups."""
        started = time.monotonic()
        done = subprocess.run([self.corvane, "--format", "null", *arguments],
                              env=self.environment, capture_output=True, check=False)
        seconds = time.monotonic() - started
        if done.returncode not in (0, 3):
            sys.exit(f"corvane-scan failed: {done.stderr.decode(errors='replace')}")
        counts = {}
        for line in done.stderr.decode(errors="replace").splitlines():
            key, _, value = line.partition(": ")
            if value.isdigit():
                counts[key] = int(value)
        return seconds, counts, done.stdout

    def best(self, before, *arguments, repeat):
        """The best time of `repeat` scans, each after `before()`; the counts of the last."""
        times = []
        counts = output = None
        for _ in range(repeat):
            before()
            seconds, counts, output = self.run(*arguments)
            times.append(seconds)
        return min(times), counts, output

    def forget(self):
        for ending in ("", "-wal", "-shm"):
            if os.path.exists(self.store + ending):
                os.remove(self.store + ending)

    def stopped_at_half(self, half, *arguments):
        """Starts a scan with an empty store and stops it once it read `half` bytes."""
        self.forget()
        scan = subprocess.Popen([self.corvane, "--format", "null", *arguments],
                                env=self.environment, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        io_path = f"/proc/{scan.pid}/io"
        while scan.poll() is None:
            try:
                with open(io_path, encoding="ascii") as io:
                    read = dict(line.split(": ") for line in io.read().splitlines())
                if int(read["rchar"]) >= half:
                    scan.send_signal(signal.SIGINT)
                    break
            except (OSError, ValueError, KeyError):
                pass
            time.sleep(0.002)
        scan.wait()

    def bytes_per_row(self, rows):
        """The store's file and its log over the files it remembers: `rows`, the prints a rescan
        of an unchanged tree reused, which are all the store holds after a scan of it alone."""
        size = sum(os.path.getsize(self.store + ending) for ending in ("", "-wal")
                   if os.path.exists(self.store + ending))
        return rows, size / max(rows, 1)


def edit_share(root, share):
    """Changes one byte near the middle of every n-th file, in place; how many were edited."""
    files = sorted(os.path.join(folder, name) for folder, _, names in os.walk(root)
                   for name in names)
    step = round(1 / share)
    for path in files[::step]:
        with open(path, "r+b") as file:
            size = os.path.getsize(path)
            file.seek(size // 2)
            byte = file.read(1)
            file.seek(size // 2)
            file.write(bytes([byte[0] ^ 0xFF]))
    return len(files[::step]), len(files)


def report(name, value, target):
    print(f"{name:58} {value:>12}   (target {target})")


def main():
    arguments = parse_arguments()
    work = arguments.work or tempfile.mkdtemp(prefix="corvane-store-bench-")
    tree = os.path.join(work, "photos")
    if not os.path.exists(tree):
        subprocess.run([sys.executable, os.path.join(HERE, "make_photo_tree.py"), tree,
                        "--total-mib", str(arguments.photo_mib)], check=True,
                       stdout=subprocess.DEVNULL)
    # The store keeps no print of a file changed in the last seconds before a scan: its times
    # could still hide a rewrite. The tree is let settle first, as a photo library has.
    time.sleep(4)
    scanner = Scanner(arguments.corvane, os.path.join(work, "cache"))
    repeat = arguments.repeat
    nothing = lambda: None  # noqa: E731

    print(f"photo tree: {tree} ({arguments.photo_mib} MiB); system folder: {arguments.system}")
    print(f"corvane-scan: {scanner.corvane}")
    # Warm the page cache, then the three kinds of scan of the photo tree.
    scanner.run("--no-store", "--any-name", tree)
    no_store, plain, plain_groups = scanner.best(nothing, "--no-store", "--any-name", tree,
                                                 repeat=repeat)
    first, first_counts, first_groups = scanner.best(scanner.forget, "--any-name", tree,
                                                     repeat=repeat)
    second, second_counts, second_groups = scanner.best(nothing, "--any-name", tree,
                                                        repeat=repeat)
    rows, per_row = scanner.bytes_per_row(second_counts["Prints Reused"])
    read_first = first_counts["Bytes Read"]
    report("photo: first scan with store / --no-store (time)", f"{first / no_store:.3f}x",
           "<= 1.1x")
    report("photo: second scan / first scan (time)", f"{second / first:.3f}x", "<= 0.1x")
    report("photo: second scan's bytes / first scan's bytes",
           f"{second_counts['Bytes Read'] / max(read_first, 1):.4f}", "<= 0.01")
    report("photo: groups the same in all three", str(plain_groups == first_groups ==
                                                      second_groups), "True")
    report("photo: store bytes per remembered file", f"{per_row:.0f} ({rows} rows)", "<= 120")
    print(f"  (no store {no_store:.3f} s, first {first:.3f} s, second {second:.3f} s; "
          f"bytes read {read_first} then {second_counts['Bytes Read']})")

    # Stopped at half, then run again.
    scanner.stopped_at_half(read_first // 2, "--any-name", tree)
    _, rerun, rerun_groups = scanner.run("--any-name", tree)
    report("photo: stopped at half, then again: bytes of the second run / full",
           f"{rerun['Bytes Read'] / max(read_first, 1):.3f}", "<= 0.55")
    report("photo: groups after the stopped run the same", str(rerun_groups == plain_groups),
           "True")

    # 10 % edited.
    edited, total = edit_share(tree, 0.1)
    _, after_edit, edit_groups = scanner.run("--any-name", tree)
    _, _, edit_plain = scanner.run("--no-store", "--any-name", tree)
    report(f"photo: {edited} of {total} files edited, rescan's bytes / first scan's",
           f"{after_edit['Bytes Read'] / max(read_first, 1):.3f}", "<= 0.12")
    report("photo: groups after the edit the same as --no-store", str(edit_groups == edit_plain),
           "True")

    # The system folder.
    system = arguments.system
    scanner.run("--no-store", system)
    name_mode, _, _ = scanner.best(nothing, "--no-store", system, repeat=repeat)
    system_plain, _, _ = scanner.best(nothing, "--no-store", "--any-name", system, repeat=repeat)
    system_first, _, _ = scanner.best(scanner.forget, "--any-name", system, repeat=repeat)
    system_second, system_counts, _ = scanner.best(nothing, "--any-name", system, repeat=repeat)
    system_rows, system_per_row = scanner.bytes_per_row(system_counts["Prints Reused"])
    report(f"{system}: first any-name scan with store / --no-store", f"{system_first / system_plain:.3f}x",
           "<= 1.1x")
    report(f"{system}: second any-name scan / name-mode scan", f"{system_second / name_mode:.3f}x",
           "<= 1.1x")
    report(f"{system}: store bytes per remembered file", f"{system_per_row:.0f} ({system_rows} rows)",
           "<= 120")
    print(f"  (name mode {name_mode:.3f} s, any name --no-store {system_plain:.3f} s, "
          f"first with store {system_first:.3f} s, second {system_second:.3f} s, "
          f"second read {system_counts['Bytes Read']} bytes)")
    if not arguments.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
