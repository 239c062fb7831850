"""A batch over the photo library: clips imported with kobalin-photos into a private library are
converted, and clearing their originals asks the library's own question in the window. "Don't
Allow" leaves everything as it was, and so does quitting while it asks; "Delete", pressed in the
window, moves the originals to Recently Deleted. Snapshots of the question in both looks and
appearances are kept in the folder KBL_E2E_SHOTS when that is set."""

import os
import shutil
import subprocess

from check_screens import Shots, uncleared
from desktop_bus import DesktopBus
from kbl_e2e import APP, BATCH_WAIT, App, Failure, SCAN_WAIT, WINDOW_WAIT, check, ok

TOOL = os.path.join(os.path.dirname(os.path.dirname(APP)), "Platform", "Photos", "tool", "kobalin-photos")
NAMES = ["IMG_0001.MOV", "IMG_0002.MOV"]
QUESTION = "Allow Kobalin to delete %d videos?" % len(NAMES)
MESSAGE = "They will be moved to Recently Deleted and removed for good after 30 days."


def make_clip(path):
    """Moving noise at a high bit rate, with sound: plainly worth converting."""
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=320x240:rate=30:duration=4", "-f", "lavfi", "-i", "sine=frequency=440:duration=4",
                    "-vf", "noise=alls=8:allf=t", "-c:v", "libx264", "-preset", "veryfast", "-b:v", "5M",
                    "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path], check=True)


def photos(app, *arguments):
    """kobalin-photos on the application's own library; answers its output lines."""
    result = subprocess.run([TOOL] + list(arguments), env=app.env, capture_output=True, text=True,
                            timeout=WINDOW_WAIT)
    if result.returncode != 0:
        raise Failure("kobalin-photos %s failed: %s" % (" ".join(arguments), result.stderr.strip()))
    return [line.split("\t") for line in result.stdout.splitlines() if line]


def ids(lines):
    return sorted(line[0] for line in lines)


def question_shows(bus, app):
    bus.wait_for_texts(app, [QUESTION, MESSAGE, "Don't Allow", "Delete"], "the library's question")
    elements = bus.shown_elements(app)
    check(["dialog", QUESTION] in elements, "the question is a dialog named by its title: %s" % elements)


def run(work, track):
    bus = DesktopBus(os.path.join(work, "bus"))
    try:
        # No folders: the photo library alone, which the application finds in its data folder.
        app = track(App(os.path.join(work, "app"), ["-KBLFolders", ":", "-KBLMinBytes", "1000", "-KBLLimitMB", "1",
                                                    "-KBLSkipIntro"], demo=False))
        originals = []
        for name in NAMES:
            clip = os.path.join(work, name + ".mp4")
            make_clip(clip)
            originals.append(photos(app, "import", clip, "--name", name)[0][0])
        photos(app, "access", "full")
        app.env.update(bus.app_environment())
        app.launch()
        scanned = app.wait_until(lambda d: d.scan == "done" and d.found == len(NAMES), "the scan of the library",
                                 SCAN_WAIT)
        check(scanned.worth == len(NAMES), "both videos are worth converting: %s" % scanned.text)
        app.send("sheetall", "start")
        done = app.wait_until(lambda d: d.phase == "finished" and d.route == "done", "the done screen", BATCH_WAIT)
        check(done.states() == ["done"] * len(NAMES), "both videos converted: %s" % done.items)
        check(uncleared(done) == len(NAMES), "both originals wait to be cleared: %s" % done.text)
        ok("a batch over the photo library converted %d videos" % len(NAMES))

        # Reaching the done screen clears at once, and the library asks first.
        question_shows(bus, app)
        shots = Shots(app)
        shots.looks("photos-question")
        bus.press(app, "Don't Allow")
        bus.wait_until_gone(app, QUESTION, "the question to go")
        refused = app.dump()
        check(refused.states() == ["done"] * len(NAMES) and uncleared(refused) == len(NAMES),
              "Don't Allow leaves the batch as it was: %s" % refused.text)
        check(refused.text.split("\n")[3].endswith("clearError=-"), "a no is no error: %s" % refused.text)
        check(photos(app, "list", "--deleted") == [], "Don't Allow deletes nothing")
        check(set(originals) <= set(ids(photos(app, "list"))), "the originals are still in the library")
        ok("Don't Allow left the %d originals in the library and uncleared=%d" % (len(NAMES), uncleared(refused)))

        # The done screen's Clear button asks again; quitting meanwhile is a no, and nothing hangs.
        clear = [t for t in bus.shown_texts(app) if t.startswith("Clear %d originals" % len(NAMES))]
        check(len(clear) == 1, "the done screen offers to clear: %s" % bus.shown_texts(app))
        bus.press(app, clear[0])
        question_shows(bus, app)
        app.quit()
        check(photos(app, "list", "--deleted") == [], "quitting while asked deletes nothing")
        ok("Clear asked again, and quitting while it asked ended the application cleanly")

        # Started again on the finished batch, the done screen asks; Delete, pressed in the window, clears.
        app.launch()
        question_shows(bus, app)
        check(uncleared(app.dump()) == len(NAMES), "the batch still waits to be cleared")
        bus.press(app, "Delete")
        cleared = app.wait_until(lambda d: uncleared(d) == 0, "the originals to be cleared", WINDOW_WAIT)
        check(cleared.states() == ["cleared"] * len(NAMES), "both items are cleared: %s" % cleared.text)
        check(cleared.text.split("\n")[3].endswith("clearError=-"), "clearing reported no error: %s" % cleared.text)
        check(ids(photos(app, "list", "--deleted")) == sorted(originals),
              "the originals are in Recently Deleted: %s" % photos(app, "list", "--deleted"))
        check(not set(originals) & set(ids(photos(app, "list"))), "the originals left the library")
        bus.wait_for_texts(app, ["The originals are in Recently Deleted. The space comes back when they're gone:"],
                           "the Recently Deleted guidance")
        ok("Delete moved %d originals to Recently Deleted; uncleared=0" % len(NAMES))
        app.quit()
        keep = os.environ.get("KBL_E2E_SHOTS")
        if keep:
            shutil.copytree(shots.folder, keep, dirs_exist_ok=True)
            print("e2e: snapshots in %s" % keep, flush=True)
    finally:
        bus.stop()
