#!/usr/bin/env python3
"""Times corvane-scan side by side with find (the cost of walking alone) and with the duplicate
finders of Debian on the same folders, with a hot cache.

For each ROOT: one warm-up run of every tool, then --runs rounds in which every tool runs once,
in turn, so that a change in the machine's load hits all tools alike. Each run's standard output
goes to /dev/null. Wall time is taken around the child; peak memory is the child's maximum
resident set size as the kernel reports it on exit (the figure GNU time prints as %M).

For corvane-scan it also reports the peak memory above its empty start (the peak of a scan of an
empty folder), per file scanned ("Files Scanned: N" on its standard error), and checks the
targets: wall time at most 1.1 times that of find, and at most 150 bytes per scanned file.

With --any-name every tool answers the same question, "which files have the same content,
whatever their names": corvane-scan runs with --any-name, fdupes with -n (no empty files, as the
others), and the time target becomes at most 0.5 times jdupes' time and below the fastest of the
other finders. --check then runs each finder once more with its output kept and compares its
groups, as sets of paths, with corvane-scan's.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TIME_RATIO_TARGET = 1.1
JDUPES_RATIO_TARGET = 0.5
FINDERS = ["fdupes", "jdupes", "rdfind", "rmlint"]
BYTES_PER_FILE_TARGET = 150
INSTALL_HINT = "apt-get install -y fdupes jdupes rdfind rmlint findutils time"
GNU_TIME = "/usr/bin/time"
ALL_TOOLS = ["corvane", "find", "fdupes", "jdupes", "rdfind", "rmlint"]


class Tool:
    def __init__(self, key, label, program, arguments, package):
        self.key = key
        self.label = label
        self.program = program
        self.arguments = arguments  # function (root, scratch folder) -> arguments after program
        self.package = package

    def command(self, root, scratch):
        return [self.program] + self.arguments(root, scratch)


def make_tools(corvane_path, any_name=False):
    corvane_options = ["--any-name"] if any_name else []
    fdupes_options = ["-n"] if any_name else []
    return {
        "corvane": Tool("corvane", "corvane-scan", corvane_path,
                        lambda root, _: corvane_options + [root], None),
        "find": Tool("find", "find", "find",
                     lambda root, _: [root, "-xdev", "-type", "f", "-printf", "%s %f\n"],
                     "findutils"),
        "fdupes": Tool("fdupes", "fdupes", "fdupes", lambda root, _: fdupes_options + ["-r", root],
                       "fdupes"),
        "jdupes": Tool("jdupes", "jdupes", "jdupes", lambda root, _: ["-r", root], "jdupes"),
        "rdfind": Tool("rdfind", "rdfind", "rdfind",
                       lambda root, scratch: ["-dryrun", "true", "-outputname",
                                              os.path.join(scratch, "rdfind-results.txt"), root],
                       "rdfind"),
        "rmlint": Tool("rmlint", "rmlint", "rmlint",
                       lambda root, scratch: [root, "-o", "summary:" + os.path.join(scratch, "rmlint-summary.txt"),
                                              "-o", "json:" + os.path.join(scratch, "rmlint.json")],
                       "rmlint"),
    }


class Run:
    def __init__(self, wall, peak_kib, cpu, exit_code, timed_out, stderr_text):
        self.wall = wall
        self.peak_kib = peak_kib
        self.cpu = cpu
        self.exit_code = exit_code
        self.timed_out = timed_out
        self.stderr_text = stderr_text


def run_once(command, scratch, timeout, stdout_path=None):
    """Runs a command with stdout to /dev/null (or a file); returns its wall time, peak RSS and
    stderr."""
    stderr_path = os.path.join(scratch, "stderr.txt")
    usage_path = os.path.join(scratch, "usage.txt")
    # GNU time reports the peak: taken from this process instead, the figure would include the
    # interpreter's own memory, which a forked child carries until it execs.
    timed = [GNU_TIME, "-f", "%M %U %S", "-o", usage_path, "--"] + command
    with open(stderr_path, "wb") as stderr_file, \
            open(stdout_path or os.devnull, "wb") as stdout_file:
        started = time.perf_counter()
        child = subprocess.Popen(timed, stdin=subprocess.DEVNULL, stdout=stdout_file,
                                 stderr=stderr_file, cwd=scratch, start_new_session=True)
        # A blocking wait with a timer beside it: Popen.wait(timeout) polls, which would add
        # up to 50 ms to a run.
        late = threading.Event()

        def kill_when_late():
            late.set()
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:  # it ended just now
                pass

        timer = threading.Timer(timeout, kill_when_late) if timeout > 0 else None
        if timer:
            timer.daemon = True
            timer.start()
        try:
            child.wait()
        except BaseException:  # Ctrl+C or SIGTERM: take the tool down with this script
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
            raise
        finally:
            if timer:
                timer.cancel()
        wall = time.perf_counter() - started
        if timer:
            timer.join()
        timed_out = late.is_set()
    with open(stderr_path, "rb") as stderr_file:
        stderr_text = stderr_file.read().decode("utf-8", "replace")
    peak_kib, cpu = 0, 0.0
    with open(usage_path, "a+", encoding="utf-8", errors="replace") as usage_file:
        usage_file.seek(0)
        # The last line holds the figures; a line before it may say the command failed.
        lines = [line for line in usage_file.read().splitlines() if line.strip()]
        figures = lines[-1].split() if lines else []
        if len(figures) == 3:
            peak_kib, cpu = int(figures[0]), float(figures[1]) + float(figures[2])
    # GNU time exits with the status of the command it ran.
    exit_code = child.returncode
    return Run(wall, peak_kib, cpu, exit_code, timed_out, stderr_text)


def files_scanned(stderr_text):
    for line in stderr_text.splitlines():
        if line.startswith("Files Scanned: "):
            return int(line.split(":", 1)[1])
    return None


def files_found(stderr_text):
    for line in stderr_text.splitlines():
        if line.startswith("Files Found: "):
            return int(line.split(":", 1)[1])
    return None


class Outcome:
    def __init__(self, tool, command):
        self.tool = tool
        self.command = command
        self.runs = []
        self.note = ""

    @property
    def measured(self):
        return bool(self.runs) and not self.note

    def median_wall(self):
        return statistics.median(run.wall for run in self.runs)

    def median_peak_kib(self):
        return statistics.median(run.peak_kib for run in self.runs)

    def median_cpu(self):
        return statistics.median(run.cpu for run in self.runs)

    def exit_codes(self):
        return sorted({run.exit_code for run in self.runs})


def shell_quote(command):
    return " ".join(part if part and all(c.isalnum() or c in "-_./:=%," for c in part)
                    else "'" + part.replace("'", "'\\''").replace("\n", "\\n") + "'"
                    for part in command)


def benchmark_root(root, tools, runs, timeout, scratch, log):
    outcomes = []
    for tool in tools:
        outcome = Outcome(tool, tool.command(root, scratch))
        if shutil.which(tool.program) is None:
            hint = f"apt-get install -y {tool.package}" if tool.package else "build it first"
            outcome.note = f"missing ({hint})"
        outcomes.append(outcome)

    def run_tool(outcome, warm_up):
        run = run_once(outcome.command, scratch, timeout)
        kind = "warm-up" if warm_up else "run"
        log(f"  {outcome.tool.label:<13} {kind:<7} {run.wall:8.2f} s  {run.peak_kib / 1024:8.1f} MiB"
            f"  exit {run.exit_code}")
        if run.timed_out:
            outcome.note = f"skipped: a run took over {timeout:.0f} s"
            outcome.runs.clear()
        elif not warm_up:
            outcome.runs.append(run)

    log(f"{root}: warm-up")
    for outcome in outcomes:
        if not outcome.note:
            run_tool(outcome, warm_up=True)
    for round_number in range(1, runs + 1):
        log(f"{root}: round {round_number} of {runs}")
        for outcome in outcomes:
            if not outcome.note:
                run_tool(outcome, warm_up=False)
    return outcomes


def empty_start_kib(corvane_path, scratch):
    """Peak RSS of corvane-scan over an empty folder: what the process needs before any file."""
    empty = os.path.join(scratch, "empty")
    os.makedirs(empty, exist_ok=True)
    peaks = [run_once([corvane_path, empty], scratch, 60).peak_kib for _ in range(5)]
    return statistics.median(peaks)


def read_blank_line_groups(path):
    """fdupes' and jdupes' output: paths one per line, a blank line after each group."""
    groups, group = set(), []
    with open(path, "rb") as source:
        for line in source.read().split(b"\n"):
            if line:
                group.append(line)
            elif group:
                groups.add(frozenset(group))
                group = []
    if group:
        groups.add(frozenset(group))
    return groups


def read_null_groups(path):
    """corvane-scan --format null: each path NUL-ended, one more NUL after each group."""
    groups, group = set(), []
    with open(path, "rb") as source:
        for item in source.read().split(b"\0"):
            if item:
                group.append(item)
            elif group:
                groups.add(frozenset(group))
                group = []
    return groups


def read_rdfind_groups(path):
    """rdfind's results file: a first occurrence has an id, its copies the same id negated."""
    by_id = {}
    with open(path, "rb") as source:
        for line in source:
            if line.startswith(b"#"):
                continue
            fields = line.rstrip(b"\n").split(b" ", 7)
            if len(fields) == 8:
                by_id.setdefault(abs(int(fields[1])), []).append(fields[7])
    return {frozenset(paths) for paths in by_id.values() if len(paths) > 1}


def read_rmlint_groups(path):
    """rmlint's JSON: duplicate files carry their group's digest."""
    with open(path, "rb") as source:
        entries = json.load(source)
    by_digest = {}
    for entry in entries:
        if isinstance(entry, dict) and entry.get("type") == "duplicate_file":
            key = (entry.get("digest"), entry.get("size"))
            by_digest.setdefault(key, []).append(os.fsencode(entry["path"]))
    return {frozenset(paths) for paths in by_digest.values() if len(paths) > 1}


def without_dot_paths(groups, root):
    """The groups as they stand once every path below a name that begins with a dot is left
    out, as corvane-scan's walk leaves those out."""
    prefix = os.fsencode(root.rstrip("/") + "/")
    kept = set()
    for group in groups:
        paths = frozenset(p for p in group
                          if not any(part.startswith(b".")
                                     for part in p[len(prefix):].split(b"/")))
        if len(paths) > 1:
            kept.add(paths)
    return kept


def check_agreement(root, tools, scratch, timeout, log):
    """Runs every finder once more with its output kept; their groups against corvane-scan's."""
    answers = {}
    for tool in tools:
        if tool.key == "find" or shutil.which(tool.program) is None:
            continue
        out_path = os.path.join(scratch, f"{tool.key}-groups.out")
        command = tool.command(root, scratch)
        if tool.key == "corvane":
            command = command[:-1] + ["--format", "null", root]
        log(f"{root}: {tool.label} once more, output kept")
        run = run_once(command, scratch, timeout, stdout_path=out_path)
        if run.timed_out:
            continue
        if tool.key == "corvane":
            answers[tool.key] = read_null_groups(out_path)
        elif tool.key in ("fdupes", "jdupes"):
            answers[tool.key] = read_blank_line_groups(out_path)
        elif tool.key == "rdfind":
            answers[tool.key] = read_rdfind_groups(os.path.join(scratch, "rdfind-results.txt"))
        elif tool.key == "rmlint":
            answers[tool.key] = read_rmlint_groups(os.path.join(scratch, "rmlint.json"))
    lines = []
    ours = answers.get("corvane")
    if ours is None:
        return lines
    lines.append(f"Same answer ({len(ours)} groups, {sum(len(g) for g in ours)} files in them "
                 "for corvane-scan), groups compared as sets of paths:")
    for key, theirs in answers.items():
        if key == "corvane":
            continue
        only_ours, only_theirs = ours - theirs, theirs - ours
        verdict = "same groups" if not only_ours and not only_theirs else \
            f"DIFFERS: {len(only_ours)} groups only in corvane-scan, {len(only_theirs)} only " \
            f"in {key}"
        lines.append(f"  vs {key:<7} {len(theirs):7d} groups: {verdict}")
        if only_ours or only_theirs:
            # corvane-scan skips names that begin with a dot; the others walk into them.
            visible = without_dot_paths(theirs, root)
            only_ours, only_theirs = ours - visible, visible - ours
            verdict = "same groups" if not only_ours and not only_theirs else \
                f"DIFFERS: {len(only_ours)} groups only in corvane-scan, {len(only_theirs)} " \
                f"only in {key}"
            lines.append(f"     {key}'s groups without the paths below dot names: {verdict}")
        for label, sample in (("corvane-scan only", only_ours), (f"{key} only", only_theirs)):
            for group in sorted(sample, key=lambda g: sorted(g))[:2]:
                shown = ", ".join(p.decode("utf-8", "replace") for p in sorted(group)[:3])
                lines.append(f"      {label}: {shown}{' ...' if len(group) > 3 else ''}")
    return lines


def format_report(root, runs, outcomes, empty_kib, manifest, any_name=False, agreement=()):
    lines = []
    find = next((o for o in outcomes if o.tool.key == "find" and o.measured), None)
    find_wall = find.median_wall() if find else None
    lines.append(f"Root: {root}   runs: {runs} after one warm-up, hot cache")
    lines.append(f"{'tool':<13} {'median s':>9} {'min s':>8} {'max s':>8} {'x find':>7} "
                 f"{'peak MiB':>9} {'cpu s':>8}  exit")
    for outcome in outcomes:
        label = outcome.tool.label
        if not outcome.measured:
            lines.append(f"{label:<13} {outcome.note}")
            continue
        walls = [run.wall for run in outcome.runs]
        ratio = f"{outcome.median_wall() / find_wall:7.2f}" if find_wall else f"{'-':>7}"
        codes = ",".join(str(code) for code in outcome.exit_codes())
        lines.append(f"{label:<13} {outcome.median_wall():9.3f} {min(walls):8.3f} "
                     f"{max(walls):8.3f} {ratio} {outcome.median_peak_kib() / 1024:9.1f} "
                     f"{outcome.median_cpu():8.2f}  {codes}")

    corvane = next((o for o in outcomes if o.tool.key == "corvane" and o.measured), None)
    if corvane:
        scanned = files_scanned(corvane.runs[-1].stderr_text)
        found = files_found(corvane.runs[-1].stderr_text)
        lines.append(f"corvane-scan: Files Scanned {scanned}, Files Found {found}")
        if manifest and not any_name:
            agrees = scanned == manifest.get("files") and found == manifest.get("duplicate_groups")
            lines.append(f"  tree manifest: {manifest.get('files')} files, "
                         f"{manifest.get('duplicate_groups')} duplicate groups -> "
                         f"{'agrees' if agrees else 'DIFFERS'}")
        if empty_kib is not None and scanned:
            above = (corvane.median_peak_kib() - empty_kib) * 1024
            per_file = above / scanned
            lines.append(f"  peak {corvane.median_peak_kib() / 1024:.1f} MiB, empty start "
                         f"{empty_kib / 1024:.1f} MiB, above start {above / 1048576:.1f} MiB "
                         f"= {per_file:.1f} bytes per scanned file")
            verdict = "met" if per_file <= BYTES_PER_FILE_TARGET else "MISSED"
            if scanned < 10000:
                verdict = "not judged: too few files for a figure per file"
            lines.append(f"  target memory <= {BYTES_PER_FILE_TARGET} B/file: {verdict}")
        finders = [o for o in outcomes if o.tool.key in FINDERS and o.measured]
        if any_name and finders:
            fastest = min(finders, key=lambda o: o.median_wall())
            ratio = corvane.median_wall() / fastest.median_wall()
            verdict = "met" if ratio < 1.0 else "MISSED"
            lines.append(f"  target time below the fastest finder ({fastest.tool.label}): "
                         f"{ratio:.2f} x {verdict}")
            jdupes = next((o for o in finders if o.tool.key == "jdupes"), None)
            if jdupes:
                ratio = corvane.median_wall() / jdupes.median_wall()
                least = min(r.wall for r in corvane.runs) / min(r.wall for r in jdupes.runs)
                verdict = "met" if ratio <= JDUPES_RATIO_TARGET else "MISSED"
                lines.append(f"  target time <= {JDUPES_RATIO_TARGET} x jdupes: {ratio:.2f} "
                             f"{verdict} (least times: {least:.2f})")
        elif find_wall:
            ratio = corvane.median_wall() / find_wall
            verdict = "met" if ratio <= TIME_RATIO_TARGET else "MISSED"
            # The ratio of the least times says how much of a miss is the machine's noise.
            least = min(r.wall for r in corvane.runs) / min(r.wall for r in find.runs)
            lines.append(f"  target time <= {TIME_RATIO_TARGET} x find: {ratio:.2f} {verdict} "
                         f"(least times: {least:.2f})")
    lines.extend(agreement)
    lines.append("Commands (stdout to /dev/null, run in a scratch folder):")
    for outcome in outcomes:
        lines.append(f"  {shell_quote(outcome.command)}")
    return "\n".join(lines)


def default_corvane():
    here = os.path.dirname(os.path.abspath(__file__))
    built = os.path.join(os.path.dirname(here), "build-bench", "corvane-scan")
    if os.access(built, os.X_OK):
        return built
    return shutil.which("corvane-scan") or built


def parse_arguments():
    parser = argparse.ArgumentParser(
        description="Time corvane-scan, find, fdupes, jdupes, rdfind and rmlint on the same "
                    "folders, hot cache, and print median wall time, peak memory and the ratio "
                    "to find. Missing tools are reported, not installed; on Debian: "
                    + INSTALL_HINT,
        epilog="Tools: " + ", ".join(ALL_TOOLS))
    parser.add_argument("roots", nargs="+", metavar="ROOT")
    parser.add_argument("--runs", type=int, default=5, help="timed runs per tool (default 5)")
    parser.add_argument("--tools", default=",".join(ALL_TOOLS),
                        help="comma-separated subset of the tools (default: all)")
    parser.add_argument("--corvane", default=default_corvane(),
                        help="the corvane-scan to time (default: build-bench/corvane-scan of "
                             "this checkout, else the one on PATH)")
    parser.add_argument("--timeout", type=float, default=600,
                        help="a tool whose run takes longer is killed and skipped for this root "
                             "(seconds, default 600; 0 = no limit)")
    parser.add_argument("--manifest", help="JSON written by make_tree.py --manifest; "
                                           "corvane-scan's counts are checked against it")
    parser.add_argument("--any-name", action="store_true",
                        help="ask every tool which files have the same content whatever their "
                             "names: corvane-scan --any-name, fdupes -n")
    parser.add_argument("--check", action="store_true",
                        help="run each finder once more, keep its groups and compare them with "
                             "corvane-scan's as sets of paths")
    parser.add_argument("--quiet", action="store_true", help="print the tables only")
    arguments = parser.parse_args()
    if arguments.runs < 1:
        parser.error("--runs must be at least 1")
    chosen = [name.strip() for name in arguments.tools.split(",") if name.strip()]
    unknown = [name for name in chosen if name not in ALL_TOOLS]
    if unknown:
        parser.error(f"unknown tool(s): {', '.join(unknown)}; choose from {', '.join(ALL_TOOLS)}")
    arguments.tools = [name for name in ALL_TOOLS if name in chosen]
    return arguments


def main():
    arguments = parse_arguments()
    # SIGTERM as an exception, so that the running tool is killed and the scratch folder removed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    corvane_path = os.path.abspath(arguments.corvane) if os.sep in arguments.corvane \
        else arguments.corvane
    catalogue = make_tools(corvane_path, arguments.any_name)
    tools = [catalogue[name] for name in arguments.tools]
    manifest = None
    if arguments.manifest:
        with open(arguments.manifest, encoding="utf-8") as source:
            manifest = json.load(source)

    def log(text):
        if not arguments.quiet:
            print(text, file=sys.stderr, flush=True)

    if not os.access(GNU_TIME, os.X_OK):
        print(f"run_bench: {GNU_TIME} (GNU time) is needed for the peak memory; on Debian: "
              "apt-get install -y time", file=sys.stderr)
        return 1
    missing = [t.program for t in tools if t.package and shutil.which(t.program) is None]
    if missing:
        log(f"not installed: {', '.join(missing)} (on Debian: {INSTALL_HINT})")

    reports = []
    with tempfile.TemporaryDirectory(prefix="corvane-bench-") as scratch:
        empty_kib = None
        if "corvane" in arguments.tools and shutil.which(corvane_path):
            empty_kib = empty_start_kib(corvane_path, scratch)
        for root in arguments.roots:
            if not os.path.isdir(root):
                print(f"run_bench: {root} is not a folder", file=sys.stderr)
                return 1
            outcomes = benchmark_root(os.path.abspath(root), tools, arguments.runs,
                                      arguments.timeout, scratch, log)
            agreement = check_agreement(os.path.abspath(root), tools, scratch, arguments.timeout,
                                        log) if arguments.check else []
            reports.append(format_report(os.path.abspath(root), arguments.runs, outcomes,
                                         empty_kib, manifest, arguments.any_name, agreement))
    print("\n\n".join(reports))
    return 0


if __name__ == "__main__":
    sys.exit(main())
