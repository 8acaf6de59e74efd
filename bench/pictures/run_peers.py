#!/usr/bin/env python3
"""Runs the look-alike picture finders on the pictures bench set, one after the other in one run,
scores each against the truth and prints one table.

Tools: corvane-scan --similar-pictures at each --likeness level (first scan with an empty print
store, then a rescan of the unchanged set), findimagedupes at its default threshold and at 98 %,
and dupeGuru's picture mode (through dupeguru_pictures.py). Each peer starts with no cache of its
own, so each is a first scan. The set is read once before the runs, so every tool finds it in the
page cache alike. Wall time and peak memory come from /usr/bin/time -v.

  run_peers.py --set DIR [--corvane PATH] [--likeness high,medium,exact] [--out DIR]
               [--no-corvane] [--no-findimagedupes] [--no-dupeguru]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import score_pictures  # noqa: E402

DEBIAN_PYTHON = "/usr/bin/python3"  # dupeGuru's modules are built for Debian's own Python


def timed(command, stdout_path, environment):
    """Runs command under /usr/bin/time -v; returns wall seconds, peak RSS in KiB, stderr text."""
    time_path = stdout_path + ".time"
    with open(stdout_path, "wb") as out, open(stdout_path + ".err", "wb") as err:
        subprocess.run(["/usr/bin/time", "-v", "-o", time_path] + command, stdout=out,
                       stderr=err, env=environment, check=False)
    with open(time_path, encoding="utf-8") as stream:
        report = stream.read()
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", report).group(1)
    seconds = 0.0
    for part in wall.split(":"):
        seconds = seconds * 60 + float(part)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report).group(1))
    status = re.search(r"Exit status: (\d+)", report)
    with open(stdout_path + ".err", encoding="utf-8", errors="replace") as stream:
        errors = stream.read()
    return {"seconds": seconds, "peak_kib": peak, "exit": int(status.group(1)) if status else -1,
            "stderr_tail": errors.strip().splitlines()[-6:]}


def warm(root):
    for parent, _, files in os.walk(root):
        for name in files:
            with open(os.path.join(parent, name), "rb") as stream:
                while stream.read(1 << 20):
                    pass


def find_corvane(given):
    if given:
        return os.path.abspath(given)
    built = os.path.join(HERE, "..", "..", "build-bench", "corvane-scan")
    return os.path.abspath(built) if os.path.exists(built) else shutil.which("corvane-scan")


def plan_runs(arguments, root, scratch):
    """(label, command, environment, format, rescan?) for each tool, in the order they run."""
    runs = []
    base = dict(os.environ)
    if not arguments.no_corvane:
        corvane = find_corvane(arguments.corvane)
        if not corvane:
            sys.exit("corvane-scan not found: build it (see bench/README.md) or pass --corvane")
        for level in arguments.likeness.split(","):
            home = os.path.join(scratch, f"corvane-{level}")
            environment = dict(base, XDG_CACHE_HOME=os.path.join(home, "cache"),
                               XDG_STATE_HOME=os.path.join(home, "state"))
            runs.append((f"corvane {level}", [corvane, "--similar-pictures", "--likeness", level,
                                              root], environment, "blocks", True))
    if not arguments.no_findimagedupes:
        runs.append(("findimagedupes 90%", ["findimagedupes", "-R", root], base,
                     "findimagedupes", False))
        runs.append(("findimagedupes 98%", ["findimagedupes", "-t", "98%", "-R", root], base,
                     "findimagedupes", False))
    if not arguments.no_dupeguru:
        home = os.path.join(scratch, "dupeguru")
        environment = dict(base, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                           XDG_CACHE_HOME=os.path.join(home, "cache"),
                           XDG_CONFIG_HOME=os.path.join(home, "config"),
                           QT_QPA_PLATFORM="offscreen")
        runs.append(("dupeGuru pictures", [DEBIAN_PYTHON, os.path.join(HERE,
                                                                      "dupeguru_pictures.py"),
                                           root], environment, "blocks", False))
    return runs


def run_all(arguments, truth, root, out):
    results = []
    with tempfile.TemporaryDirectory(prefix="picture-peers-") as scratch:
        for label, command, environment, form, rescan in plan_runs(arguments, root, scratch):
            slug = re.sub(r"[^a-z0-9]+", "-", label.lower()).strip("-")
            print(f"running {label} ...", file=sys.stderr, flush=True)
            groups_path = os.path.join(out, f"{slug}.groups")
            measured = timed(command, groups_path, environment)
            scored = score_pictures.score(truth, score_pictures.read_groups(groups_path, form),
                                          root)
            result = dict(label=label, command=command, **measured, **scored)
            if rescan:
                again = timed(command, os.path.join(out, f"{slug}-rescan.groups"), environment)
                result["rescan_seconds"] = again["seconds"]
                result["rescan_stderr_tail"] = again["stderr_tail"]
            results.append(result)
    return results


def ratio(numerator, denominator):
    return f"{numerator / denominator:.2f}x" if denominator else "-"


def print_table(results, variants):
    print("| tool | precision | recall | first scan s | peak MiB | rescan s |")
    print("|---|---|---|---|---|---|")
    for result in results:
        rescan = f"{result['rescan_seconds']:.2f}" if "rescan_seconds" in result else "-"
        print(f"| {result['label']} | {result['precision']:.3f} | {result['recall']:.3f} | "
              f"{result['seconds']:.2f} | {result['peak_kib'] / 1024:.0f} | {rescan} |")
    print()
    print("| variant | " + " | ".join(result["label"] for result in results) + " |")
    print("|---|" + "---|" * len(results))
    for variant in variants:
        if variant == "original":
            continue
        print(f"| {variant} | " + " | ".join(f"{result['per_variant'][variant]:.2f}"
                                            for result in results) + " |")
    print()
    by_label = {result["label"]: result for result in results}
    corvane = next((result for result in results if result["label"] == "corvane high"),
                   next((result for result in results if result["label"].startswith("corvane")),
                        None))
    if corvane:
        for peer in ("dupeGuru pictures", "findimagedupes 90%"):
            if peer in by_label:
                print(f"{corvane['label']} / {peer}, first scan: "
                      f"{ratio(corvane['seconds'], by_label[peer]['seconds'])}")
        if "rescan_seconds" in corvane:
            print(f"{corvane['label']} rescan / first scan: "
                  f"{ratio(corvane['rescan_seconds'], corvane['seconds'])}")
    for result in results:
        if result["exit"] != 0:
            print(f"{result['label']} exited with {result['exit']}: "
                  + " / ".join(result["stderr_tail"]))


def parse_arguments():
    parser = argparse.ArgumentParser(description="Run the picture finders side by side on the "
                                                 "pictures bench set.")
    parser.add_argument("--set", required=True, help="the folder make_picture_set.py filled")
    parser.add_argument("--corvane", help="corvane-scan to run (default: build-bench's, else "
                                          "PATH's)")
    parser.add_argument("--likeness", default="high,medium,exact",
                        help="Corvane's levels to run, comma-separated (default high,medium,exact)")
    parser.add_argument("--out", help="folder for each tool's output and results.json (default: a "
                                      "'runs' folder beside the set's pictures)")
    parser.add_argument("--no-corvane", action="store_true")
    parser.add_argument("--no-findimagedupes", action="store_true")
    parser.add_argument("--no-dupeguru", action="store_true")
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    root = os.path.join(os.path.abspath(arguments.set), "pictures")
    with open(os.path.join(arguments.set, "truth.json"), encoding="utf-8") as stream:
        truth = json.load(stream)
    out = os.path.abspath(arguments.out or os.path.join(arguments.set, "runs"))
    os.makedirs(out, exist_ok=True)
    warm(root)
    results = run_all(arguments, truth, root, out)
    with open(os.path.join(out, "results.json"), "w", encoding="utf-8") as stream:
        json.dump(results, stream, indent=1)
    print(f"{len(truth['originals'])} originals, {len(truth['files'])} files")
    print_table(results, truth["variants"])


if __name__ == "__main__":
    main()
