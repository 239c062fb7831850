"""The converting and done screens, the why sheet and clearing the originals, driven through the
channel on the demonstration library; snapshots of each in both looks and appearances, kept in the
folder KBL_E2E_SHOTS when that is set."""

import os
import shutil
import time

from kbl_e2e import (App, BATCH_WAIT, Failure, POLL, WINDOW_WAIT, check, ok, png_pixels, scanned, start_batch,
                     wait_for_file)


class Shots:
    """Snapshots of the window, named by what they show; `settle` waits until two agree."""

    def __init__(self, app):
        self.app = app
        self.folder = os.path.join(app.work, "shots")
        os.makedirs(self.folder, exist_ok=True)
        self.count = 0

    def snap(self, name):
        self.count += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.count, name))
        self.app.send("snap " + path)
        wait_for_file(self.app, path)
        return path

    def settle(self, name):
        deadline = time.monotonic() + WINDOW_WAIT
        last = png_pixels(self.snap(name))
        while True:
            time.sleep(POLL)
            path = self.snap(name)
            current = png_pixels(path)
            if current == last:
                return path
            if time.monotonic() > deadline:
                raise Failure("the window kept changing on %s" % name)
            last = current

    def looks(self, name, settle=True):
        """The same screen in both looks and appearances; answers the paths."""
        paths = []
        for theme in ("minimal", "funky"):
            for appearance in ("light", "dark"):
                self.app.send("theme " + theme, appearance)
                tag = "%s-%s-%s" % (name, theme, appearance)
                paths.append(self.settle(tag) if settle else self.snap(tag))
        self.app.send("theme minimal", "light")
        return paths


def saved_text(dump):
    return dump.text.split("\n")[3].split(" uncleared=")[0][len("saved="):]


def uncleared(dump):
    return int(dump.text.split("\n")[3].split(" uncleared=")[1].split(" ")[0])


def check_converting(app, shots):
    start_batch(app)
    dump = app.wait_until(lambda d: d.phase == "running" and "converting" in d.states(),
                          "a video converting", BATCH_WAIT)
    check(dump.route == "converting", "a running batch shows the converting screen")
    app.send("pause")
    paused = app.wait_until(lambda d: d.phase.startswith("paused"), "the pause", WINDOW_WAIT)
    check(paused.phase == "paused(KobalinCore.PauseReason.user)", "pause pauses for the user: %s" % paused.phase)
    ok("pause: %s" % paused.phase)
    # Paused, the screen holds still for its pictures.
    first = shots.looks("converting-paused")
    app.send("resume")
    app.wait_until(lambda d: d.phase == "running", "the resume", WINDOW_WAIT)
    ok("resume runs the batch again")
    moved = app.wait_until(lambda d: d.states().count("done") + d.states().count("kept") >= 3,
                           "three videos finished", BATCH_WAIT)
    check(moved.route == "converting", "the converting screen shows while the batch runs")
    app.send("pause")
    app.wait_until(lambda d: d.phase.startswith("paused"), "the second pause", WINDOW_WAIT)
    later = shots.looks("converting-progress")
    for before, after in zip(first, later):
        check(png_pixels(before) != png_pixels(after), "the converting screen moved on with the batch: %s" % after)
    ok("the converting screen shows the batch's progress")
    app.send("resume")


def check_done(app, shots):
    dump = app.wait_until(lambda d: d.phase == "finished" and d.route == "done", "the done screen", BATCH_WAIT)
    check(saved_text(dump) != "0 MB", "the batch saved something: %s" % saved_text(dump))
    check(uncleared(dump) >= 1, "converted originals wait to be cleared")
    # The done screen asks once to clear the folder originals; close the question for the pictures.
    time.sleep(1)
    app.send("confirm off")
    shots.looks("done")
    ok("done shows the saved amount %s" % saved_text(dump))
    return dump


def check_why(app, shots):
    before = png_pixels(shots.settle("before-why"))
    app.send("why")
    opened = png_pixels(shots.settle("why"))
    check(opened != before, "why puts the explanation over the done screen")
    shots.looks("why")
    app.send("why off")
    closed = png_pixels(shots.settle("after-why"))
    check(closed == before, "why off takes the explanation away")
    ok("why opens the explanation of a kept video")


def check_clear(app, shots):
    app.send("confirm")
    shots.looks("clear-dialog")
    app.send("confirm off")
    before = app.dump()
    app.send("clear")
    after = app.wait_until(lambda d: uncleared(d) == 0, "the originals to be cleared", WINDOW_WAIT)
    cleared = [s for s in after.states() if s == "cleared"]
    check(len(cleared) == uncleared(before), "every converted original was cleared once: %s" % after.states())
    app.send("clear")
    time.sleep(1)
    again = app.dump()
    check(again.states() == after.states() and uncleared(again) == 0,
          "a second clear changes nothing: %s" % again.states())
    check(again.text.split("\n")[3].endswith("clearError=-"), "clearing reported no error: %s" % again.text)
    shots.looks("done-cleared")
    ok("clear cleared %d originals once; uncleared is 0" % len(cleared))


def run(work, track):
    app = track(App(os.path.join(work, "screens")))
    app.launch()
    app.send("size 1080x760")
    scanned(app)
    shots = Shots(app)
    check_converting(app, shots)
    check_done(app, shots)
    check_why(app, shots)
    check_clear(app, shots)
    app.quit()
    keep = os.environ.get("KBL_E2E_SHOTS")
    if keep:
        shutil.copytree(shots.folder, keep, dirs_exist_ok=True)
        print("e2e: snapshots in %s" % keep, flush=True)
