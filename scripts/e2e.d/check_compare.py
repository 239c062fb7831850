"""The compare screen on a folder of generated clips: `compare` opens it on a video worth
converting, the samples are made in a private folder of the cache, and snapshots show a picture on
both sides of the split line, in both looks and appearances; closing it removes the samples."""

import glob
import os
import struct
import subprocess
import time

from kbl_e2e import App, Failure, POLL, SCAN_WAIT, WINDOW_WAIT, check, ok, png_pixels, wait_for_file

# Making three samples of a short clip; a guard against a hang, not a speed check.
SAMPLE_WAIT = 300


def make_clip(path, seconds):
    """Colour bars with moving noise at a high bit rate: plainly worth converting, and a picture
    whose colours cannot be mistaken for the sheet around it."""
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "smptehdbars=size=1280x720:rate=30:duration=%g" % seconds,
                    "-f", "lavfi", "-i", "sine=frequency=440:duration=%g" % seconds,
                    "-vf", "noise=alls=14:allf=t", "-c:v", "libx264", "-preset", "veryfast", "-b:v", "14M",
                    "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path], check=True)


def png_rgb(path):
    """(width, height, rows): each row a list of (r, g, b) of a non-interlaced 8-bit RGB(A) PNG."""
    with open(path, "rb") as f:
        head = f.read(29)
    width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", head[16:29])
    if depth != 8 or kind not in (2, 6) or interlace:
        raise Failure("%s: unexpected PNG format (depth %d, colour type %d)" % (path, depth, kind))
    raw = png_pixels(path)
    step = 4 if kind == 6 else 3
    stride = width * step
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind_of_filter = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + a) & 255
            elif kind_of_filter == 2:
                line[i] = (line[i] + b) & 255
            elif kind_of_filter == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([(line[i], line[i + 1], line[i + 2]) for i in range(0, stride, step)])
        previous = line
    return width, height, rows


def vivid(pixel):
    return max(pixel) - min(pixel) > 90


def picture_on_both_sides(path):
    """The rows of the sheet where the colour bars show, and whether they show on both sides of
    the middle of the sheet (where the split line starts)."""
    width, height, rows = png_rgb(path)
    # The compare sheet is centred in the window. The picture keeps its shape in the video area,
    # so it may not reach the area's sides: look at a band of 150 points on each side of the line.
    middle = width // 2
    span = 150
    picture_rows = 0
    for row in rows:
        lhs = sum(1 for p in row[middle - 10 - span:middle - 10] if vivid(p))
        rhs = sum(1 for p in row[middle + 10:middle + 10 + span] if vivid(p))
        if lhs > 0.4 * span and rhs > 0.4 * span:
            picture_rows += 1
    return picture_rows


def snap(app, name):
    path = os.path.join(app.work, name)
    app.send("snap " + path)
    wait_for_file(app, path)
    # The file is complete once the next command has been read.
    app.dump()
    return path


def sample_folders(app):
    return glob.glob(os.path.join(app.env["XDG_CACHE_HOME"], "Kobalin", "kbl-compare-*"))


def run(work, track):
    videos = os.path.join(work, "Videos")
    os.makedirs(videos, exist_ok=True)
    make_clip(os.path.join(videos, "bars.mp4"), 8)

    app = track(App(os.path.join(work, "app"), ["-KBLFolders", videos, "-KBLMinBytes", "1000", "-KBLLimitMB", "1",
                                                "-KBLSkipIntro", "-KBLNoPhotos"], demo=False))
    app.launch()
    app.wait_until(lambda d: d.scan == "done" and d.worth > 0, "the scan of the clip folder", SCAN_WAIT)
    empty = snap(app, "before.png")
    check(picture_on_both_sides(empty) == 0, "no colour bars show before the compare screen opens")

    app.send("compare")
    deadline = time.monotonic() + SAMPLE_WAIT
    while True:
        folders = sample_folders(app)
        names = sorted(os.listdir(folders[0])) if len(folders) == 1 else []
        if names == ["looksTheSame.mp4", "smaller.mp4", "smallest.mp4"]:
            break
        if not app.alive() or time.monotonic() > deadline:
            raise Failure("the three samples were not made: %s %s" % (folders, names))
        time.sleep(POLL)
    folder = folders[0]
    mode = os.stat(folder).st_mode & 0o777
    check(mode == 0o700, "the sample folder is private: %o" % mode)
    ok("compare made the three samples in %s" % os.path.basename(folder))

    looks = [("minimal", "light"), ("minimal", "dark"), ("funky", "light"), ("funky", "dark")]
    for theme, appearance in looks:
        app.send("theme " + theme, appearance)
        name = "compare-%s-%s.png" % (theme, appearance)
        deadline = time.monotonic() + WINDOW_WAIT
        while True:
            rows = picture_on_both_sides(snap(app, name))
            if rows >= 150:
                break
            if time.monotonic() > deadline:
                raise Failure("%s: the colour bars show on both sides of the split in %d rows, not 150"
                              % (name, rows))
            time.sleep(POLL)
        ok("the %s look, %s: a picture on both sides of the split in %d rows" % (theme, appearance, rows))

    app.send("compare off")
    deadline = time.monotonic() + WINDOW_WAIT
    while sample_folders(app):
        if time.monotonic() > deadline:
            raise Failure("the samples stayed after the compare screen closed: %s" % sample_folders(app))
        time.sleep(POLL)
    ok("closing the compare screen removed its samples")
    app.quit()
