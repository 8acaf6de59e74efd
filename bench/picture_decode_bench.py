#!/usr/bin/env python3
"""Pictures decoded per second and per core, for each format: Corvane's decoder processes (one
process, one picture at a time) and the same decoding in one process, against libvips' own
thumbnail program in one process (vipsthumbnail, one thread), over the same files.

    bench/picture_decode_bench.py --timing BUILD/picture_decode_timing [--pictures 6] [--rounds 3]

BUILD is a build with -DCORVANE_BUILD_TIMING_TOOLS=ON (corvane-picture-decoder beside the timing
program). The pictures are made here by ImageMagick (plasma fractals, 2400 by 1600, like a
downscaled photo) and saved in each format by vips. Rates count processor time (user and
system, of every process the run started), so they are per core whatever else the machine does.
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

FORMATS = [
    ("jpeg", "jpg", "[Q=85]"),
    ("png", "png", ""),
    ("webp", "webp", "[Q=80]"),
    ("heif", "heic", "[compression=hevc,Q=60]"),
    ("avif", "avif", "[compression=av1,Q=60,effort=0]"),
    ("jxl", "jxl", "[Q=80]"),
    ("gif", "gif", ""),
    ("tiff", "tif", ""),
    ("bmp", "bmp", ""),
]


def make_pictures(folder, count):
    by_format = {name: [] for name, _, _ in FORMATS}
    for index in range(count):
        original = os.path.join(folder, f"original-{index}.png")
        subprocess.run(["convert", "-seed", str(index + 1), "-size", "2400x1600", "plasma:fractal",
                        "-blur", "0x1", original], check=True)
        for name, ending, options in FORMATS:
            target = os.path.join(folder, f"picture-{index}.{ending}")
            subprocess.run(["vips", "copy", original, target + options], check=True,
                           stderr=subprocess.DEVNULL)
            by_format[name].append(target)
    return by_format


def timed(command, stdin_text, env=None):
    """Processor seconds (of the command and all it started) and wall seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, input=stdin_text, text=True, check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--timing", required=True, help="the picture_decode_timing program")
    parser.add_argument("--pictures", type=int, default=6)
    parser.add_argument("--rounds", type=int, default=3, help="each file decoded this many times")
    args = parser.parse_args()

    single = dict(os.environ, VIPS_CONCURRENCY="1")
    with tempfile.TemporaryDirectory(prefix="corvane-picture-bench-") as folder:
        by_format = make_pictures(folder, args.pictures)
        out = os.path.join(folder, "thumbnails")
        os.mkdir(out)
        print(f"{'format':6} {'vipsthumbnail':>14} {'in process':>11} {'processes':>10}"
              f" {'processes/vips':>15}   (pictures a second, a core)")
        for name, _, _ in FORMATS:
            files = by_format[name] * args.rounds
            listing = "\n".join(files) + "\n"
            # No cache: vips would answer a file's second round from it.
            vips_cpu, _ = timed(["vipsthumbnail", "--vips-cache-max=0", "--size", "64x64!", "-o",
                                 os.path.join(out, "%s.v")] + files, "", single)
            inside_cpu, _ = timed([args.timing, "--in-process"], listing, single)
            pool_cpu, _ = timed([args.timing], listing, single)
            rates = [len(files) / cpu for cpu in (vips_cpu, inside_cpu, pool_cpu)]
            print(f"{name:6} {rates[0]:14.1f} {rates[1]:11.1f} {rates[2]:10.1f}"
                  f" {rates[2] / rates[0]:15.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
