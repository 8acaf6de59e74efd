#!/usr/bin/python3
"""Runs Debian's dupeGuru (4.3.1) in its picture mode without a window and prints its groups as
blocks: the reference first, one path a line, a blank line after each group.

Drives the application object through the names its modules show (help() and dir()): a do-nothing
view for each part of the window, the picture class of its Qt layer, the "fuzzy block" scan at
the window's default hardness, and the progress window pulsed until the job closes it.
Its picture cache lives below $HOME/.local/share: give it a fresh HOME for a first scan.

Run with QT_QPA_PLATFORM=offscreen.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, "/usr/share/dupeguru")

import core.app  # noqa: E402
import core.pe.photo  # noqa: E402
import qt.pe.photo  # noqa: E402
from PyQt5.QtWidgets import QApplication  # noqa: E402


class QuietView:
    """Answers every call a view gets with nothing."""

    def __getattr__(self, name):
        return lambda *arguments, **keywords: None


class ProgressView(QuietView):
    def __init__(self):
        self.closed = False

    def close(self):
        self.closed = True


class ResultsView(QuietView):
    def __init__(self, app):
        self.app = app

    def create_results_window(self):
        give_views(self.app)


def give_views(owner, depth=0):
    """A quiet view for each part of the window that has none yet."""
    for name, part in list(vars(owner).items()):
        if name in ("app", "view", "listeners", "parent") or part is None:
            continue
        if isinstance(part, (str, bytes, int, float, dict, list, set, tuple)):
            continue
        try:
            if getattr(part, "view", 1) is None:
                part.view = QuietView()
        except (AttributeError, TypeError):
            pass  # a part that cannot show anything before the results exist
        if depth < 2 and hasattr(part, "__dict__"):
            give_views(part, depth + 1)


def scan(folders, hardness):
    core.pe.photo.PLAT_SPECIFIC_PHOTO_CLASS = qt.pe.photo.File
    view = ResultsView(None)
    app = core.app.DupeGuru(view)
    view.app = app
    app.app_mode = core.app.AppMode.PICTURE
    progress = ProgressView()
    app.progress_window.view = progress
    give_views(app)
    app.stats_label.view = QuietView()
    app.options["scan_type"] = core.app.ScanType.FUZZYBLOCK
    app.options["threshold"] = hardness
    for folder in folders:
        app.add_directory(os.path.abspath(folder))
    app.start_scanning()
    while not progress.closed:
        time.sleep(0.02)
        app.progress_window.pulse()
    return app.results.groups


def parse_arguments():
    parser = argparse.ArgumentParser(description="dupeGuru's picture mode, without a window")
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--hardness", type=int, default=95,
                        help="the filter hardness, as in the window's preferences (default 95)")
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    application = QApplication(sys.argv[:1])  # its picture class reads through Qt
    groups = scan(arguments.folders, arguments.hardness)
    for group in groups:
        print(str(group.ref.path))
        for dupe in group.dupes:
            print(str(dupe.path))
        print()
    print(f"dupeGuru: {len(groups)} groups", file=sys.stderr)
    del application


if __name__ == "__main__":
    main()
