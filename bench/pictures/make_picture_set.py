#!/usr/bin/python3
"""Makes the pictures bench set: originals taken from pictures that Debian packages ship, each
saved as a JPEG of at most 2,400 pixels on its long side, and beside each original the variants a
photo library holds (smaller exports, recompressions, other formats, turned, mirrored, cropped,
edited copies). Writes truth.json: for every file, its original and its variant.

The same packages give the same files on every run: the sources are walked in sorted order and
every step is a fixed command.

Needs Debian's python3 with python3-numpy and python3-pil, libvips-tools (vips with HEIF and
WebP), fonts-dejavu-core, and the picture sources: python3-skimage, gnome-backgrounds,
desktop-base.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

import numpy
from PIL import Image, ImageDraw, ImageFont

SOURCE_FOLDERS = [
    ("skimage", "/usr/lib/python3/dist-packages/skimage/data"),
    ("gnome", "/usr/share/backgrounds/gnome"),
    ("debian", "/usr/share/desktop-base"),
    ("plymouth", "/usr/share/plymouth/themes"),  # desktop-base's boot screens
]
PICTURE_SUFFIXES = (".png", ".jpg", ".jpeg", ".webp", ".svg", ".tif", ".tiff", ".gif")
# Icons come in many sizes of one drawing.
SKIPPED_PARTS = ("/icons/", "/tests/")
LONG_SIDE_LIMIT = 2400
SHORT_SIDE_MINIMUM = 128
# The packages name versions of one picture: a theme's wallpaper, lock screen, login and boot
# backgrounds at every screen size, day and night colours (-d, -l), sizes (-128), a stereo pair.
THEME_BACKGROUND = re.compile(r"^([a-z]+)(-[a-z]+)?(-theme)?/(.*/)?(wallpaper|lockscreen|login|grub|"
                              r"background|plymouth_background)")
VERSION_SUFFIX = re.compile(r"(-[dl]|-?[0-9]+|_left|_right|_GRAY|_RGB|_U16B?)$")
# A source whose grey version barely varies is an empty background, not a picture.
FLAT_DEVIATION = 6.0
# Two sources whose small grey versions correlate this well are one picture in two sizes,
# aspects or day and night colours; only the first is kept.
NEAR_COPY_CORRELATION = 0.90
ORIGINAL_QUALITY = 92
CAPTION_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

VARIANTS = ["original", "half", "quarter", "jpeg_q60", "jpeg_q30", "png", "webp", "heic",
            "exif_turned", "turned_90", "mirrored", "crop_5", "gamma_1_4", "greyscale",
            "caption", "blur_2", "brighter_15"]


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def vips_header(path, field):
    result = subprocess.run(["vipsheader", "-f", field, path], check=True, capture_output=True,
                            text=True)
    return result.stdout.strip()


def family(source, relative):
    """What the package's own names say a picture is a version of."""
    theme = THEME_BACKGROUND.match(relative) if source in ("debian", "plymouth") else None
    if theme:
        return f"theme-{theme.group(1)}"
    stem = os.path.splitext(os.path.basename(relative))[0]
    while VERSION_SUFFIX.search(stem):
        stem = VERSION_SUFFIX.sub("", stem)
    return f"{source}-{stem}"


def list_candidates():
    """Every picture file below the source folders, in sorted order, with a name of its own."""
    candidates, seen = [], set()
    for source, folder in SOURCE_FOLDERS:
        if not os.path.isdir(folder):
            sys.exit(f"missing {folder}: install python3-skimage, gnome-backgrounds and "
                     "desktop-base")
        for parent, folders, files in os.walk(folder):
            folders.sort()
            for name in sorted(files):
                path = os.path.join(parent, name)
                if not name.lower().endswith(PICTURE_SUFFIXES):
                    continue
                if any(part in path + "/" for part in SKIPPED_PARTS):
                    continue
                if os.path.realpath(path) in seen:  # a theme reached again through a link
                    continue
                seen.add(os.path.realpath(path))
                relative = os.path.relpath(path, folder)
                stem = os.path.splitext(relative)[0].replace("/", "-").replace(" ", "_")
                candidates.append({"source": source, "path": os.path.realpath(path),
                                   "name": f"{source}-{stem}",
                                   "family": family(source, relative)})
    return candidates


def first_page(path):
    return path + "[0]" if path.endswith((".tif", ".tiff")) else path


def deviation(grey):
    return float(numpy.asarray(grey, dtype=numpy.float64).std())


def flattened_grey(picture):
    """The picture in grey as it is saved: a transparent one on white, or on black when that
    shows more of it (a light drawing meant for a dark screen). Returns it and the background
    (None for an opaque picture)."""
    if picture.mode not in ("RGBA", "LA", "PA") and "transparency" not in picture.info:
        return picture.convert("L"), None
    rgba = picture.convert("RGBA")
    best = None
    for background in (255, 0):
        grey = Image.alpha_composite(Image.new("RGBA", rgba.size, (background,) * 3 + (255,)),
                                     rgba).convert("L")
        if best is None or deviation(grey) > deviation(best[0]):
            best = (grey, background)
    return best


def probe(candidate, work):
    """Size and a cheap look of a candidate (32x32 grey, whole and middle square), or None when
    vips cannot read it."""
    out = os.path.join(work, "probe.png")
    try:
        width = int(vips_header(candidate["path"], "width"))
        height = int(vips_header(candidate["path"], "height"))
        run("vips", "thumbnail", first_page(candidate["path"]), out, "256")
    except subprocess.CalledProcessError:
        return None
    with Image.open(out) as picture:
        grey, background = flattened_grey(picture)
    side = min(grey.width, grey.height)
    left, top = (grey.width - side) // 2, (grey.height - side) // 2
    # The middle square too, so that one wallpaper drawn for 16:9 and for 4:3 is seen as one.
    middle = grey.crop((left, top, left + side, top + side))

    def look(image):
        return numpy.asarray(image.resize((32, 32), Image.BILINEAR), dtype=numpy.float64)

    return {"width": width, "height": height, "whole": look(grey), "middle": look(middle),
            "deviation": deviation(grey), "background": background}


def correlation(first, second):
    a = first - first.mean()
    b = second - second.mean()
    norm = numpy.sqrt((a * a).sum() * (b * b).sum())
    return float((a * b).sum() / norm) if norm > 0 else 0.0


def edges(grey):
    return numpy.abs(numpy.diff(grey, axis=0))[:, :-1] + numpy.abs(numpy.diff(grey, axis=1))[:-1, :]


def near_copy(first, second):
    """A cheap check: the same layout of light and dark, or of edges (day and night colours)."""
    for key in ("whole", "middle"):
        a, b = first[key], second[key]
        if max(correlation(a, b), correlation(edges(a), edges(b))) >= NEAR_COPY_CORRELATION:
            return True
    return False


def choose_originals(work):
    chosen, skipped = [], []
    for candidate in list_candidates():
        look = probe(candidate, work)
        if look is None:
            skipped.append((candidate["name"], "not readable"))
            continue
        if min(look["width"], look["height"]) < SHORT_SIDE_MINIMUM:
            skipped.append((candidate["name"], "too small"))
            continue
        if look["deviation"] < FLAT_DEVIATION:
            skipped.append((candidate["name"], "flat"))
            continue
        twin = next((kept for kept in chosen if kept["family"] == candidate["family"]
                     or near_copy(kept["look"], look)), None)
        if twin is not None:
            skipped.append((candidate["name"], f"near copy of {twin['name']}"))
            continue
        chosen.append(dict(candidate, look=look))
    return chosen, skipped


def save_original(source, background, target, work):
    """The source downscaled to the long-side limit, flattened on its background, as an sRGB
    JPEG."""
    page = first_page(source)
    shrunk = os.path.join(work, "shrunk.v")
    run("vips", "thumbnail", page, shrunk, str(LONG_SIDE_LIMIT), "--size", "down")
    flat = os.path.join(work, "flat.v")
    bands = int(vips_header(shrunk, "bands"))
    if bands in (2, 4):
        run("vips", "flatten", shrunk, flat, "--background", str(background
                                                                  if background is not None
                                                                  else 255))
    else:
        run("vips", "copy", shrunk, flat)
    colour = os.path.join(work, "colour.v")
    run("vips", "colourspace", flat, colour, "srgb")
    eight_bit = os.path.join(work, "eight.v")
    run("vips", "cast", colour, eight_bit, "uchar")
    run("vips", "jpegsave", eight_bit, target, "--Q", str(ORIGINAL_QUALITY), "--strip")


def jpeg(target):
    return f"{target}[Q={ORIGINAL_QUALITY},strip]"


def exif_orientation_segment(orientation):
    """A minimal APP1 Exif segment holding only the orientation tag (big-endian TIFF)."""
    tiff = (b"MM\x00\x2a\x00\x00\x00\x08" + b"\x00\x01"
            + b"\x01\x12" + b"\x00\x03" + b"\x00\x00\x00\x01"
            + orientation.to_bytes(2, "big") + b"\x00\x00" + b"\x00\x00\x00\x00")
    body = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + (len(body) + 2).to_bytes(2, "big") + body


def with_orientation(jpeg_path, orientation):
    with open(jpeg_path, "rb") as stream:
        data = stream.read()
    position = 2
    if data[2:4] == b"\xff\xe0":  # after the JFIF segment, where readers look for Exif
        position = 4 + int.from_bytes(data[4:6], "big")
    with open(jpeg_path, "wb") as stream:
        stream.write(data[:position] + exif_orientation_segment(orientation) + data[position:])


def draw_caption(source, target, text):
    with Image.open(source) as picture:
        picture = picture.convert("RGB")
        size = max(12, picture.height * 6 // 100)
        font = ImageFont.truetype(CAPTION_FONT, size)
        draw = ImageDraw.Draw(picture)
        margin = size // 2
        draw.text((margin, picture.height - margin - size), text, font=font, fill=(255, 255, 255),
                  stroke_width=max(1, size // 12), stroke_fill=(0, 0, 0))
        picture.save(target, quality=ORIGINAL_QUALITY)


def caption_text(number):
    return f"Holiday 2019 - picture {number}"


def make_variants(original, folder, caption_number, work):
    """Each variant of one original beside it; returns {variant: file name}."""
    width = int(vips_header(original, "width"))
    height = int(vips_header(original, "height"))
    names = {"original": "original.jpg"}

    def out(variant, suffix):
        names[variant] = f"{variant}.{suffix}"
        return os.path.join(folder, names[variant])

    run("vips", "resize", original, jpeg(out("half", "jpg")), "0.5")
    run("vips", "resize", original, jpeg(out("quarter", "jpg")), "0.25")
    run("vips", "jpegsave", original, out("jpeg_q60", "jpg"), "--Q", "60", "--strip")
    run("vips", "jpegsave", original, out("jpeg_q30", "jpg"), "--Q", "30", "--strip")
    run("vips", "pngsave", original, out("png", "png"), "--strip")
    run("vips", "webpsave", original, out("webp", "webp"), "--Q", "80", "--strip")
    run("vips", "heifsave", original, out("heic", "heic"), "--Q", "50", "--strip")
    # Pixels stored turned a quarter to the left, with the tag that tells a viewer to turn
    # them back, as a phone camera writes a picture taken upright.
    exif_turned = out("exif_turned", "jpg")
    run("vips", "rot", original, jpeg(exif_turned), "d270")
    with_orientation(exif_turned, 6)
    run("vips", "rot", original, jpeg(out("turned_90", "jpg")), "d90")
    run("vips", "flip", original, jpeg(out("mirrored", "jpg")), "horizontal")
    # 95 % of the width and the height kept, around the middle.
    crop_width, crop_height = width * 95 // 100, height * 95 // 100
    run("vips", "crop", original, jpeg(out("crop_5", "jpg")), str((width - crop_width) // 2),
        str((height - crop_height) // 2), str(crop_width), str(crop_height))
    run("vips", "gamma", original, jpeg(out("gamma_1_4", "jpg")), "--exponent", "1.4")
    run("vips", "colourspace", original, jpeg(out("greyscale", "jpg")), "b-w")
    draw_caption(original, out("caption", "jpg"), caption_text(caption_number))
    run("vips", "gaussblur", original, jpeg(out("blur_2", "jpg")), "2")
    run("vips", "linear", original, jpeg(out("brighter_15", "jpg")), "1.15", "0", "--uchar")
    return names


def parse_arguments():
    parser = argparse.ArgumentParser(description="Make the pictures bench set in DIR (DIR must "
                                                 "not exist or be empty).")
    parser.add_argument("--out", required=True, help="folder to fill")
    parser.add_argument("--limit", type=int, default=0,
                        help="keep only the first N originals (0: all; for a quick try)")
    parser.add_argument("--resume", action="store_true",
                        help="go on with a set made earlier in DIR: keep the files made from "
                             "the same sources, make the others")
    return parser.parse_args()


def stamp_of(candidate, caption_number):
    """What an original's files were made from, to know them again on --resume."""
    return {"source": candidate["path"], "background": candidate["look"]["background"],
            "variants": VARIANTS, "caption": caption_text(caption_number)}


def make_original(candidate, out, work, resume):
    """The original and its variants in pictures/NAME; returns {variant: file name}. With
    resume, files made earlier from the same source are kept."""
    folder = os.path.join(out, "pictures", candidate["name"])
    stamp_path = os.path.join(out, "made", candidate["name"] + ".json")
    caption_number = zlib.crc32(candidate["name"].encode()) % 900 + 100
    stamp = stamp_of(candidate, caption_number)
    earlier = None
    if resume and os.path.exists(stamp_path):
        with open(stamp_path, encoding="utf-8") as stream:
            earlier = json.load(stream)
    original = os.path.join(folder, "original.jpg")
    if earlier and all(earlier.get(key) == stamp[key] for key in ("source", "background",
                                                                  "variants")) \
            and all(os.path.exists(os.path.join(folder, name))
                    for name in earlier["names"].values()):
        if earlier.get("caption") != stamp["caption"]:
            draw_caption(original, os.path.join(folder, earlier["names"]["caption"]),
                         stamp["caption"])
        names = earlier["names"]
    else:
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        save_original(candidate["path"], candidate["look"]["background"], original, work)
        names = make_variants(original, folder, caption_number, work)
    os.makedirs(os.path.dirname(stamp_path), exist_ok=True)
    with open(stamp_path, "w", encoding="utf-8") as stream:
        json.dump(dict(stamp, names=names), stream, indent=1, sort_keys=True)
    return names


def main():
    arguments = parse_arguments()
    out = os.path.abspath(arguments.out)
    if os.path.exists(out) and os.listdir(out) and not arguments.resume:
        sys.exit(f"{out} is not empty (--resume to go on with a set made earlier)")
    os.makedirs(os.path.join(out, "pictures"), exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="picture-set-") as work:
        chosen, skipped = choose_originals(work)
        if arguments.limit:
            chosen = chosen[:arguments.limit]
        truth = {"variants": VARIANTS, "originals": {}, "skipped": dict(skipped), "files": {}}
        for index, candidate in enumerate(chosen):
            names = make_original(candidate, out, work, arguments.resume)
            truth["originals"][candidate["name"]] = candidate["path"]
            for variant in VARIANTS:
                truth["files"][os.path.join(candidate["name"], names[variant])] = {
                    "original": candidate["name"], "variant": variant}
            print(f"{index + 1}/{len(chosen)} {candidate['name']}", flush=True)
    for name in sorted(os.listdir(os.path.join(out, "pictures"))):
        if name not in truth["originals"]:  # chosen by an earlier run only
            shutil.rmtree(os.path.join(out, "pictures", name))
            os.remove(os.path.join(out, "made", name + ".json"))
    with open(os.path.join(out, "truth.json"), "w", encoding="utf-8") as stream:
        json.dump(truth, stream, indent=1, sort_keys=True)
        stream.write("\n")
    print(f"{len(chosen)} originals, {len(truth['files'])} files in {out}; "
          f"{len(skipped)} sources left out (see truth.json 'skipped')")


if __name__ == "__main__":
    if shutil.which("vips") is None:
        sys.exit("vips not found: install libvips-tools")
    main()
