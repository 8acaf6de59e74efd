#!/usr/bin/env python3
"""Scores a tool's groups of look-alike pictures against the truth of the pictures bench set.

A pair is two files of one original. A reported pair is two files in one reported group.
Precision: the share of reported pairs that are true pairs; recall: the share of true pairs that
were reported. Per variant: the share of originals whose variant file is in one group with the
original file itself.

Group formats:
  blocks          groups as blocks of paths, one a line, blocks separated by a blank line
                  (corvane-scan, and the dupeGuru driver of this folder)
  findimagedupes  one group a line, paths separated by blanks (the bench's paths have none)
  lines0          one group a line, paths separated by NUL bytes
Paths are taken relative to --root (the folder scanned: the set's pictures folder); a path not
in the truth is counted as unknown and left out.
"""

import argparse
import itertools
import json
import os
import sys


def read_groups(path, form):
    with open(path, "rb") as stream:
        text = stream.read().decode("utf-8", "surrogateescape")
    if form == "blocks":
        groups, current = [], []
        for line in text.split("\n"):
            if line.strip():
                current.append(line)
            elif current:
                groups.append(current)
                current = []
        if current:
            groups.append(current)
        return groups
    if form == "findimagedupes":
        return [line.split() for line in text.splitlines() if line.strip()]
    if form == "lines0":
        return [[part for part in line.split("\0") if part] for line in text.splitlines()
                if line.strip("\0")]
    raise ValueError(f"unknown format {form}")


def relative(path, root):
    return os.path.relpath(os.path.abspath(path), root) if root else path


def pair(first, second):
    return (first, second) if first < second else (second, first)


def score(truth, groups, root):
    files = truth["files"]
    unknown = set()
    known_groups = []
    for group in groups:
        members = []
        for path in group:
            name = relative(path, root)
            if name in files:
                members.append(name)
            else:
                unknown.add(name)
        members = sorted(set(members))
        if len(members) > 1:
            known_groups.append(members)

    by_original = {}
    for name, entry in files.items():
        by_original.setdefault(entry["original"], {})[entry["variant"]] = name
    true_pairs = set()
    for members in by_original.values():
        true_pairs.update(pair(a, b) for a, b in itertools.combinations(sorted(members.values()),
                                                                         2))
    reported = set()
    group_of = {}
    for index, members in enumerate(known_groups):
        reported.update(pair(a, b) for a, b in itertools.combinations(members, 2))
        for name in members:
            group_of.setdefault(name, set()).add(index)
    correct = reported & true_pairs

    per_variant = {}
    for variant in truth["variants"]:
        if variant == "original":
            continue
        found = total = 0
        for members in by_original.values():
            if variant not in members:
                continue
            total += 1
            if group_of.get(members[variant], set()) & group_of.get(members["original"], set()):
                found += 1
        per_variant[variant] = found / total if total else 0.0
    return {
        "precision": len(correct) / len(reported) if reported else 1.0,
        "recall": len(correct) / len(true_pairs) if true_pairs else 0.0,
        "reported_pairs": len(reported),
        "true_pairs": len(true_pairs),
        "groups": len(known_groups),
        "files_grouped": len(group_of),
        "unknown_paths": len(unknown),
        "per_variant": per_variant,
    }


def print_score(result, label):
    print(f"{label}: precision {result['precision']:.3f}, recall {result['recall']:.3f} "
          f"({result['reported_pairs']} pairs reported, {result['true_pairs']} true; "
          f"{result['groups']} groups; {result['unknown_paths']} paths not in the truth)")
    for variant, recall in result["per_variant"].items():
        print(f"  {variant:<12} {recall:.3f}")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--truth", required=True, help="truth.json of the set")
    parser.add_argument("--groups", required=True, help="the tool's output")
    parser.add_argument("--format", default="blocks", choices=["blocks", "findimagedupes",
                                                               "lines0"])
    parser.add_argument("--root", help="the folder the tool scanned (default: the 'pictures' "
                                       "folder beside the truth)")
    parser.add_argument("--label", default="tool")
    parser.add_argument("--json", action="store_true", help="print the score as JSON")
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    with open(arguments.truth, encoding="utf-8") as stream:
        truth = json.load(stream)
    root = arguments.root or os.path.join(os.path.dirname(os.path.abspath(arguments.truth)),
                                          "pictures")
    result = score(truth, read_groups(arguments.groups, arguments.format), os.path.abspath(root))
    if arguments.json:
        json.dump(result, sys.stdout, indent=1)
        print()
    else:
        print_score(result, arguments.label)


if __name__ == "__main__":
    main()
